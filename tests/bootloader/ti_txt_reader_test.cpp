/*
 * Tests the TI-Text reader, which turns firmware text into a VoroBSLHost's image text, its vector
 * table and the title, model and version read from the file name. The fixture host starts with the
 * built-in image, so a test snapshots that image first and compares against it after a load. The
 * tests expect BSLLoadTIFile to return 1 on success, kNotTiText for a malformed file or one that
 * is not a regular file, and the negated errno when opening fails. They expect BSLLoadTIText to
 * take the same text from memory under a given name, and to return kMissingArgument without one.
 * Log lines are matched through LogCapture, and the elapsed time reads "(0 ms)" because the test
 * never advances the VirtualClock.
 */
#include "bootloader/ti_txt_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bootloader/voro_bsl_host.h"
#include "firmware/builtin_firmware.h"
#include "host/result_codes.h"
#include "model/instrument_model.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl {
namespace {

using testing::LogCapture;
using testing::TempDir;
using testing::VirtualClock;

std::string Fixture(const std::string& name) {
  return std::string(VOROBSL_SOURCE_DIR) + "/tests/bootloader/fixtures/" + name;
}

// The image is held as a buffer plus a separate length, so only the first imageLength characters
// count.
std::string Image(const VoroBSLHost& host) {
  return std::string(host.image.get(), host.imageLength);
}

std::vector<uint32_t> Vectors(const VoroBSLHost& host) {
  return std::vector<uint32_t>(host.vectors, host.vectors + kVectorCount);
}

// The vector table with only the given entries set.
std::vector<uint32_t> VectorTable(std::initializer_list<std::pair<int, uint32_t>> entries) {
  // Entries not listed stay kNoVector, matching a table the reader has reset but never filled.
  std::vector<uint32_t> table(kVectorCount, kNoVector);
  for (const auto& [index, value] : entries)
    table[index] = value;
  return table;
}

// Members are built in declaration order, and host_ takes references to capture_'s log and to
// context_. Moving host_ above either of them would hand it objects not yet constructed.
class TiTxtReaderTest : public ::testing::Test {
 protected:
  VirtualClock clock_;
  EngineContext context_{{&clock_, {}}};
  LogCapture capture_;
  VoroBSLHost host_{capture_.Log(), context_};
};

TEST_F(TiTxtReaderTest, SampleFileIsTheBuiltInImage) {
  const std::string path = std::string(VOROBSL_SOURCE_DIR) + "/firmware/Tz3k-2-04.txt";
  // The image and vectors are copied before the load, because a successful load replaces them in
  // host_.
  const std::string builtin = Image(host_);
  const std::vector<uint32_t> builtinVectors = Vectors(host_);

  ASSERT_EQ(BSLLoadTIFile(&host_, path.c_str()), 1);
  EXPECT_EQ(Image(host_), builtin);
  EXPECT_EQ(Vectors(host_), builtinVectors);
  EXPECT_STREQ(host_.title, "Tz3k 2.04");
  EXPECT_EQ(host_.modelIndex, kModelTz3k);
  EXPECT_EQ(host_.version, 204);
  EXPECT_TRUE(host_.imageFromFile);
  EXPECT_TRUE(capture_.Has("VoroBSL", "BSLLoadTIFile loaded file " + path + " (0 ms)"));
}

TEST_F(TiTxtReaderTest, TextInMemoryLoadsAsItsFileDoes) {
  const std::string builtin = Image(host_);
  const std::vector<uint32_t> builtinVectors = Vectors(host_);
  const std::string text =
      testing::ReadFileBytes(std::string(VOROBSL_SOURCE_DIR) + "/firmware/Tz3k-2-04.txt");

  // The name only supplies the title and the log text. The Windows path keeps just its last
  // component, so the title is still "Tz3k 2.04".
  ASSERT_EQ(BSLLoadTIText(&host_, text, "C:\\Firmware\\Tz3k-2-04.txt"), 1);
  EXPECT_EQ(Image(host_), builtin);
  EXPECT_EQ(Vectors(host_), builtinVectors);
  EXPECT_STREQ(host_.title, "Tz3k 2.04");
  EXPECT_EQ(host_.version, 204);
  EXPECT_TRUE(
      capture_.Has("VoroBSL", "BSLLoadTIFile loaded file C:\\Firmware\\Tz3k-2-04.txt (0 ms)"));

  // Only the text given is read: here it ends before the rest of the line and the 'q'.
  EXPECT_EQ(BSLLoadTIText(&host_, std::string_view("@FFE0\n00 11 22 33\nq\n", 11), "cut.txt"),
            kNotTiText);
  // A failed read still leaves the table reset and holding what it read before the fault. Here the
  // bytes 00 11 at 0xFFE0 became entry 0, the word 0x1100. The title, however, keeps the earlier
  // file's value.
  EXPECT_EQ(Vectors(host_), VectorTable({{0, 0x1100}}));
  EXPECT_STREQ(host_.title, "Tz3k 2.04");
  EXPECT_EQ(BSLLoadTIText(&host_, "@FFE0\nq\n", nullptr), kMissingArgument);
}

// One accepted fixture, the image text it must produce, and the whole vector table expected after
// it.
struct GoodFile {
  const char* fixture;
  const char* image;
  std::vector<uint32_t> vectors;
};

TEST_F(TiTxtReaderTest, ReadsEachRuleOfTheFormat) {
  const GoodFile cases[] = {
      // An odd byte is paired with 0xFF; the table fills 0xFFE0..0xFFFE in order.
      {"padding.txt",
       "@CC003412FF56",
       {0x0100, 0x0302, 0x0504, 0x0706, 0x0908, 0x0B0A, 0x0D0C, 0x0F0E, 0x1110, 0x1312, 0x1514,
        0x1716, 0x1918, 0x1B1A, 0x1D1C, 0xCC00}},
      // The bootloader's own flash (0xFA00 to 0xFDFE) starts no section; 0xFDFF is past it.
      {"skipped_and_kept.txt", "@11000201@FDFF6655", VectorTable({{15, 0x1100}})},
      {"lines_after_q.txt", "@CC003412", VectorTable({{15, 0xCC00}})},
      {"vectors_at_fffe.txt", "@C0004031", VectorTable({{15, 0xC000}})},
      // Tabs, runs of spaces, CR LF and lower case; a line past 63 characters is still one line.
      {"long_spaced_line.txt", "@c00040310a00060508070a090c0b0e0d100f",
       VectorTable({{15, 0xC000}})},
  };
  for (const GoodFile& c : cases) {
    SCOPED_TRACE(c.fixture);
    ASSERT_EQ(BSLLoadTIFile(&host_, Fixture(c.fixture).c_str()), 1);
    EXPECT_EQ(Image(host_), c.image);
    EXPECT_EQ(Vectors(host_), c.vectors);
  }
}

TEST_F(TiTxtReaderTest, RejectsABrokenFileAndKeepsTheImage) {
  const char* broken[] = {
      "missing_q.txt",
      "missing_vectors.txt",
      "first_line_not_address.txt",
      "token_one_digit.txt",
      "token_three_digits.txt",
      "token_not_hex.txt",
      "address_three_digits.txt",
      "address_five_digits.txt",
      "address_not_hex.txt",
      "address_missing.txt",
      "vectors_past_index_15.txt",
      "seventeen_bytes_on_a_line.txt",
  };
  // Taken once: every broken file must leave the built-in image, its title, model and version
  // untouched, and imageFromFile false.
  const std::string builtin = Image(host_);
  for (const char* fixture : broken) {
    SCOPED_TRACE(fixture);
    const std::string path = Fixture(fixture);
    EXPECT_EQ(BSLLoadTIFile(&host_, path.c_str()), kNotTiText);
    EXPECT_EQ(Image(host_), builtin);
    EXPECT_STREQ(host_.title, "Tz3k 2.04");
    EXPECT_EQ(host_.modelIndex, kModelTz3k);
    EXPECT_EQ(host_.version, 204);
    EXPECT_FALSE(host_.imageFromFile);
    EXPECT_TRUE(capture_.Has(
        "VoroBSL", "BSLLoadTIFile: file " + path + " is not a valid TI-Text file (0 ms)"));
  }
}

TEST_F(TiTxtReaderTest, VectorsAreResetEvenWhenTheFileFails) {
  // The first line already fails, yet the table is all kNoVector afterwards, so the built-in
  // vectors do not survive a failed load even though the image does.
  EXPECT_EQ(BSLLoadTIFile(&host_, Fixture("first_line_not_address.txt").c_str()), kNotTiText);
  EXPECT_EQ(Vectors(host_), VectorTable({}));
  // The table fills as the file is read: what came before the fault stays.
  EXPECT_EQ(BSLLoadTIFile(&host_, Fixture("vectors_past_index_15.txt").c_str()), kNotTiText);
  EXPECT_EQ(Vectors(host_), VectorTable({{14, 0x1111}, {15, 0xCC00}}));
}

TEST_F(TiTxtReaderTest, TitleModelAndVersionComeFromTheFileName) {
  struct Name {
    const char* name;
    const char* title;
    int modelIndex;
    int version;
  };
  // The dashes of "Tz3k-2-04" become a space and a point, the ".txt" is dropped, and the version
  // is 2 × 100 + 04 = 204. A single digit after the point counts in tens ("2-1" gives 210), and no
  // digits give 200. A name without a readable version yields 0. The model is matched without
  // regard to case ("tz3k"), and "Relay.v2" matches no model.
  const Name names[] = {
      {"Tz3k-2-04.txt", "Tz3k 2.04", kModelTz3k, 204},
      {"Tz3k_new.txt", "Tz3k_new", kModelTz3k, 0},
      // One digit before the point counts: "10.05" reads as 005.
      {"Tz30-10-05.txt", "Tz30 10.05", kModelTz30, 5},
      {"tz3k-2-1", "tz3k 2.1", kModelTz3k, 210},
      {"Tz3k-2-", "Tz3k 2.", kModelTz3k, 200},
      {"Relay.v2-1-x0.txt", "Relay.v2 1.x0", kModelUnknown, 100},
      {"TZ3 1-10.firmware.txt", "TZ3 1 10.firmware", kModelTz3, 0},
  };
  TempDir dir;
  const std::string sample = testing::ReadFileBytes(Fixture("vectors_at_fffe.txt"));
  for (const Name& n : names) {
    SCOPED_TRACE(n.name);
    const std::string path = dir.File(n.name);
    // Every name holds the same valid contents, so only the file name varies between cases.
    testing::WriteFileBytes(path, sample);
    ASSERT_EQ(BSLLoadTIFile(&host_, path.c_str()), 1);
    EXPECT_STREQ(host_.title, n.title);
    EXPECT_EQ(host_.modelIndex, n.modelIndex);
    EXPECT_EQ(host_.version, n.version);
  }

  // The 70-letter stem is cut to a 64-character title. The version reads 0, although "-1-23" would
  // give 123 in a short name.
  const std::string longName = std::string(70, 'A') + "-1-23.txt";
  testing::WriteFileBytes(dir.File(longName), sample);
  ASSERT_EQ(BSLLoadTIFile(&host_, dir.File(longName).c_str()), 1);
  EXPECT_EQ(std::string(host_.title), std::string(64, 'A'));
  EXPECT_EQ(host_.version, 0);
}

// A file refused is a milestone of the load, not an error: a log that keeps
// only errors does not get it.
TEST(TiTxtReaderLogTest, ARefusedFileIsLoggedAtLevel10) {
  VirtualClock clock;
  EngineContext context({&clock, {}});
  const std::string path = Fixture("missing_q.txt");
  const std::string line = "BSLLoadTIFile: file " + path + " is not a valid TI-Text file (0 ms)";
  LogCapture milestones(VoroLog::kMilestones);
  VoroBSLHost host(milestones.Log(), context);
  EXPECT_EQ(BSLLoadTIFile(&host, path.c_str()), kNotTiText);
  EXPECT_TRUE(milestones.Has("VoroBSL", line));
  LogCapture errors(VoroLog::kErrors);
  VoroBSLHost quiet(errors.Log(), context);
  EXPECT_EQ(BSLLoadTIFile(&quiet, path.c_str()), kNotTiText);
  // The same refusal on a host whose log keeps only errors leaves that log empty.
  EXPECT_EQ(errors.Text(), "");
}

// Only a regular file is read, and no further than its size: a directory or
// a device that never ends is refused at once.
TEST_F(TiTxtReaderTest, WhatIsNoRegularFileIsRefused) {
  TempDir dir;
  // The temporary directory itself, and a character device whose reads never reach an end.
  for (const std::string& path : {dir.Path().string(), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(BSLLoadTIFile(&host_, path.c_str()), kNotTiText);
    EXPECT_TRUE(capture_.Has(
        "VoroBSL", "BSLLoadTIFile: file " + path + " is not a valid TI-Text file (0 ms)"));
    EXPECT_STREQ(host_.title, "Tz3k 2.04");
    EXPECT_FALSE(host_.imageFromFile);
  }
}

TEST_F(TiTxtReaderTest, AFileThatCannotBeOpenedGivesItsError) {
  TempDir dir;
  const std::string path = dir.File("absent.txt");
  // The return value is the negated errno, while the log line prints the positive number.
  EXPECT_EQ(BSLLoadTIFile(&host_, path.c_str()), -ENOENT);
  EXPECT_TRUE(capture_.Has("VoroBSL", "BSLLoadTIFile got error 2 trying to open datafile " + path));
  EXPECT_STREQ(host_.title, "Tz3k 2.04");
}

// A one-byte line grows to a four-character word: the image outgrows the file.
TEST_F(TiTxtReaderTest, ImageLargerThanItsFileStaysInItsBuffer) {
  TempDir dir;
  std::string file = "@CC00\n";
  std::string expected = "@CC00";
  // Each "5A\n" line is 3 bytes of file but 4 characters of image ("FF5A"), so 3000 lines make the
  // image about 3000 characters longer than the file.
  for (int i = 0; i < 3000; ++i) {
    file += "5A\n";
    expected += "FF5A";
  }
  file += "@FFFE\n00\nq";  // and a last line without its line end
  const std::string path = dir.File("Tz3k-9-99.txt");
  testing::WriteFileBytes(path, file);
  // This guards the point of the test: if the image were no larger than the file, an image buffer
  // sized from the file would never be stressed.
  ASSERT_GT(expected.size(), file.size());
  ASSERT_EQ(BSLLoadTIFile(&host_, path.c_str()), 1);
  EXPECT_EQ(Image(host_), expected);
  // The lone byte 00 at 0xFFFE is paired with 0xFF, giving the reset word 0xFF00.
  EXPECT_EQ(host_.vectors[15], 0xFF00u);
}

}  // namespace
}  // namespace vorobsl
