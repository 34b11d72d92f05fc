/*
 * Checks the firmware image compiled into the program. The committed sample and data files must
 * equal what GenerateBuiltinFirmware produces now. The image text must have the stated size,
 * checksum, two address records and vector table. The identity block inside the image must verify
 * against the code it covers. BuiltinText turns the stored pointer and length into a string, which
 * the memory helpers parse into address-to-byte pairs.
 */
#include "firmware/builtin_firmware.h"

#include <gtest/gtest.h>

#include <string>

#include "firmware/firmware_generator.h"
#include "firmware/identity_block.h"
#include "model/instrument_model.h"
#include "tests/support/image_memory.h"
#include "tests/support/temp_dir.h"

namespace vorobsl {
namespace {

using testing::ReadFileBytes;

std::string BuiltinText() {
  return std::string(kBuiltinFirmware.text, kBuiltinFirmware.textLength);
}

TEST(BuiltinFirmwareTest, CommittedFilesAreWhatTheGeneratorWrites) {
  const GeneratedFirmware generated = GenerateBuiltinFirmware();
  const std::string folder = std::string(VOROBSL_SOURCE_DIR) + "/firmware/";
  // On a mismatch, the failure message names the build target that rewrites both files.
  EXPECT_EQ(ReadFileBytes(folder + kSampleFirmwareFile), generated.tiTxt)
      << "run: cmake --build --preset default --target regenerate_firmware";
  EXPECT_EQ(ReadFileBytes(folder + kBuiltinDataFile), generated.dataSource)
      << "run: cmake --build --preset default --target regenerate_firmware";
}

TEST(BuiltinFirmwareTest, HasTheShapeOfTheTz3kFirmware) {
  EXPECT_STREQ(kBuiltinFirmware.title, "Tz3k 2.04");
  EXPECT_EQ(kBuiltinFirmware.version, 204);
  EXPECT_EQ(kBuiltinFirmware.modelIndex, kModelTz3k);

  const std::string text = BuiltinText();
  // The 20546 characters are "@CC00" (5), 20492 hex digits for 10246 code bytes, "@FE00" (5) and
  // 44 hex digits for 22 bytes: 5 + 20492 + 5 + 44 = 20546.
  ASSERT_EQ(text.size(), 20546u);
  EXPECT_EQ(kBuiltinFirmware.checkLength, 20546u);
  // Each character is added as a signed char. Every character is a hex digit or @, so all are
  // positive and the sum equals the plain byte sum.
  int32_t sum = 0;
  for (char c : text)
    sum += static_cast<signed char>(c);
  EXPECT_EQ(kBuiltinFirmware.checkSum, sum);
  EXPECT_EQ(text.substr(0, 5), "@CC00");
  // The second @ must sit right after the code's hex digits, at offset 5 + 20492.
  EXPECT_EQ(text.find('@', 1), 5u + 20492u);
  EXPECT_EQ(text.substr(5 + 20492, 5), "@FE00");
  // Only uppercase hex digits and @ may appear, so the text has no spaces or line breaks.
  EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF@"), std::string::npos);

  // vectors[0] must be 0xFFFF and vectors[15] the code start 0xCC00. Each of the 14 vectors in
  // between must be an even address inside the code, which ends at 0xF405, so 0xF404 is the
  // highest allowed.
  EXPECT_EQ(kBuiltinFirmware.vectors[0], 0xFFFFu);
  EXPECT_EQ(kBuiltinFirmware.vectors[15], 0xCC00u);
  for (int i = 1; i < 15; ++i) {
    const uint32_t handler = kBuiltinFirmware.vectors[i];
    EXPECT_TRUE(handler >= 0xCC00 && handler <= 0xF404 && handler % 2 == 0) << i;
  }
}

TEST(BuiltinFirmwareTest, IdentityBlockVouchesForTheCode) {
  const testing::Memory memory = testing::ImageTextMemory(BuiltinText());
  // The 10246 code bytes cover 0xCC00 through 0xF405 (0xF406 - 0xCC00 = 0x2806 = 10246), and the
  // 22 block bytes cover 0xFE00 through 0xFE15. The count checks below show that no address is
  // filled past either end.
  ASSERT_EQ(memory.size(), 10246u + 22u);
  EXPECT_EQ(memory.begin()->first, 0xCC00u);
  EXPECT_TRUE(memory.count(0xF405) && !memory.count(0xF406));
  EXPECT_TRUE(memory.count(0xFE00) && memory.count(0xFE15) && !memory.count(0xFE16));

  FirmwareIdentity identity;
  // FlashOf lays the parsed bytes out as a flash array, and the block is searched for between
  // 0x1100 and 0xFFE0. The block found must name the same start and length as the code record.
  ASSERT_TRUE(FindIdentityBlock(testing::FlashOf(memory).data(), 0x1100, 0xFFE0, &identity));
  EXPECT_EQ(identity.line, "TZ3K 2.04");
  EXPECT_EQ(identity.start, 0xCC00);
  EXPECT_EQ(identity.length, 10246);
}

}  // namespace
}  // namespace vorobsl
