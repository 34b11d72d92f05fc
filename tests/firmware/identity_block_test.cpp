/*
 * Tests the CRC used by identity blocks and the search for such a block in a flash image. The
 * fixture fills a flash array with 0xFF bytes and writes a pattern into 0xCC00 through 0xF405. It
 * then places the block that MakeIdentityBlock computes over that range at 0xFE00, so each test
 * starts from a block that verifies.
 */
#include "firmware/identity_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vorobsl {
namespace {

TEST(IdentityBlockTest, CrcMatchesTheStandardCheckValue) {
  const char* check = "123456789";
  // The nine ASCII digits, without a terminating zero, must give 0x29B1.
  EXPECT_EQ(Crc16Ccitt(reinterpret_cast<const uint8_t*>(check), 9), 0x29B1);
}

class IdentityBlockFlashTest : public ::testing::Test {
 protected:
  IdentityBlockFlashTest() : flash_(kFlashSize, 0xFF) {
    // Each code byte is its address times 7, truncated to 8 bits: 0xCC00 gives 0x00 and 0xCC01
    // gives 0x07, so neighbouring bytes differ.
    for (size_t a = 0xCC00; a < 0xF406; ++a)
      flash_[a] = static_cast<uint8_t>(a * 7);
    const auto block = MakeIdentityBlock(flash_.data(), "TZ3K 2.04", 0xCC00, 10246);
    std::memcpy(flash_.data() + 0xFE00, block.data(), block.size());
  }
  std::vector<uint8_t> flash_;
};

TEST_F(IdentityBlockFlashTest, FindsAnIntactBlock) {
  FirmwareIdentity identity;
  ASSERT_TRUE(FindIdentityBlock(flash_.data(), 0x1100, 0xFFE0, &identity));
  EXPECT_EQ(identity.line, "TZ3K 2.04");
  EXPECT_EQ(identity.start, 0xCC00);
  EXPECT_EQ(identity.length, 10246);
}

TEST_F(IdentityBlockFlashTest, AnyDamagedByteIsNoticed) {
  for (size_t at :
       {size_t{0xCC00}, size_t{0xE000}, size_t{0xF405}, size_t{0xFE05}, size_t{0xFE12}}) {
    std::vector<uint8_t> damaged = flash_;
    damaged[at] ^= 0x01;
    FirmwareIdentity identity;
    EXPECT_FALSE(FindIdentityBlock(damaged.data(), 0x1100, 0xFFE0, &identity)) << std::hex << at;
  }
  std::vector<uint8_t> erasedSegment = flash_;
  // Setting the 512 bytes from 0xD000 back to 0xFF, inside the covered range, must also be caught.
  std::fill(erasedSegment.begin() + 0xD000, erasedSegment.begin() + 0xD200, 0xFF);
  FirmwareIdentity identity;
  EXPECT_FALSE(FindIdentityBlock(erasedSegment.data(), 0x1100, 0xFFE0, &identity));
}

}  // namespace
}  // namespace vorobsl
