/*
 * Describes a firmware image (the built-in one or a file) through RunImage and checks both the
 * printed summary and the refusals. RunImage writes the description to its first stream and errors
 * to its second, and returns 0 or 1. The title, model and version come from the file name, so
 * "Tz30-1-13.txt" reads as Tz30 1.13 with version 113. An image whose reset vector points outside
 * its code is still described, but it fails with status 1.
 */
#include "cli/image_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/temp_dir.h"

namespace vorobsl::cli {
namespace {

using testing::TempDir;
using testing::WriteFileBytes;

TEST(ImageCommandTest, DescribesTheBuiltInImage) {
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunImage(Options{}, out, err), 0);
  // With no imageFile the built-in image is used. It has sixteen two-byte vectors from 0xFFE0 to
  // 0xFFFE, and the last one, CC00, is the start of the first section.
  EXPECT_EQ(out.str(),
            "Title:    Tz3k 2.04\n"
            "Model:    Tz3k (2)\n"
            "Version:  2.04 (204)\n"
            "Length:   20546 characters\n"
            "Sections: @CC00  10246 bytes (0xCC00..0xF405)\n"
            "          @FE00  22 bytes (0xFE00..0xFE15)\n"
            "Vectors:  FFFF F3C0 F3C4 F3C8 F3CC F3D0 F3D4 F3D8 F3DC F3E0 F3E4 F3E8 F3EC F3F0 "
            "F3F4 CC00  (0xFFE0..0xFFFE)\n"
            "Signature: built in (part of the signed program)\n");
}

TEST(ImageCommandTest, DescribesAFileOrSaysWhyNot) {
  TempDir dir;
  const std::string good = dir.File("Tz30-1-13.txt");
  WriteFileBytes(good, "@1100\r\n01 02 03\r\n@FFFE\r\n00 11\r\nq\r\n");
  Options options;
  options.imageFile = good;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunImage(options, out, err), 0);
  EXPECT_NE(out.str().find("Title:    Tz30 1.13\nModel:    Tz30 (3)\nVersion:  1.13 (113)\n"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("Sections: @1100  4 bytes (0x1100..0x1103)\n"), std::string::npos);
  // The bytes "00 11" at 0xFFFE, read low byte first, give a reset vector of 0x1100, which is
  // where the one code section starts.
  EXPECT_NE(out.str().find(" 1100  (0xFFE0..0xFFFE)"), std::string::npos);

  // Described, but said to be one an update would refuse: two data bytes
  // over the reset vector would restart the instrument into nothing.
  options.imageFile = dir.File("Tz30-1-14.txt");
  WriteFileBytes(options.imageFile,
                 "@1100\r\n01 02 03\r\n@FFFE\r\n00 11\r\n@FFFF\r\n12 34\r\nq\r\n");
  std::ostringstream refused;
  // The description still goes to out, but the refusal goes to the error stream and the status is
  // 1. The two bytes "12 34" read as 0x3412.
  EXPECT_EQ(RunImage(options, out, refused), 1);
  EXPECT_NE(refused.str().find("Firmware File Error: The firmware \"Tz30 1.14\" cannot be loaded: "
                               "its reset vector points at 0x3412"),
            std::string::npos)
      << refused.str();

  options.imageFile = dir.File("notes.txt");
  WriteFileBytes(options.imageFile, "hello\n");
  std::ostringstream errors;
  // A file with no @address lines gets only the general file error, and the message names the file
  // by its base name.
  EXPECT_EQ(RunImage(options, out, errors), 1);
  EXPECT_EQ(errors.str(),
            "File Error: The file \"notes.txt\" is not a valid firmware file.\n"
            "Please choose a new firmware file to open.\n");
}

}  // namespace
}  // namespace vorobsl::cli
