#include "firmware/identity_block.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vorobsl {

namespace {

// The code follows the 6-byte magic at offset 6. The other offsets match the header's layout.
constexpr size_t kCodeOffset = sizeof kIdentityMagic;
constexpr size_t kVersionOffset = 14;
constexpr size_t kStartOffset = 16;
constexpr size_t kLengthOffset = 18;
constexpr size_t kCrcOffset = 20;

// Little-endian: version 204 (0x00CC) is stored as CC 00.
void PutWord(uint8_t* at, uint16_t word) {
  at[0] = static_cast<uint8_t>(word & 0xFF);
  at[1] = static_cast<uint8_t>(word >> 8);
}

uint16_t GetWord(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

// The CRC runs over the flash range first, then over the block up to its CRC field. It never
// covers itself, and a change to any identity field fails the check.
uint16_t BlockCrc(const uint8_t* flash, const uint8_t* block, uint16_t start, uint16_t length) {
  const uint16_t crc = Crc16Ccitt(flash + start, length);
  return Crc16Ccitt(block, kCrcOffset, crc);
}

}  // namespace

// MSB first: each byte is XORed into the high byte, then shifted eight times, XORing in 0x1021
// whenever a 1 leaves bit 15.
uint16_t Crc16Ccitt(const uint8_t* data, size_t count, uint16_t crc) {
  for (size_t i = 0; i < count; ++i) {
    crc = static_cast<uint16_t>(crc ^ (data[i] << 8));
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
  }
  return crc;
}

std::array<uint8_t, kIdentityBlockSize> MakeIdentityBlock(const uint8_t* flash,
                                                          const std::string& line, uint16_t start,
                                                          uint16_t length) {
  char code[kIdentityCodeSize + 1] = {};
  int major = 0;
  int minor = 0;
  int revision = 0;
  // %8s keeps the code inside the buffer. %1d%1d splits "04" into minor 0 and revision 4, giving
  // 2*100 + 0*10 + 4 = 204. Fields that do not parse stay 0.
  std::sscanf(line.c_str(), "%8s %d.%1d%1d", code, &major, &minor, &revision);
  std::array<uint8_t, kIdentityBlockSize> block{};
  std::memcpy(block.data(), kIdentityMagic, sizeof kIdentityMagic);
  // Only the code's characters are copied; the zeros left by block{} are its NUL padding.
  std::memcpy(block.data() + kCodeOffset, code, std::strlen(code));
  PutWord(block.data() + kVersionOffset,
          static_cast<uint16_t>(major * 100 + minor * 10 + revision));
  PutWord(block.data() + kStartOffset, start);
  PutWord(block.data() + kLengthOffset, length);
  PutWord(block.data() + kCrcOffset, BlockCrc(flash, block.data(), start, length));
  return block;
}

bool FindIdentityBlock(const uint8_t* flash, size_t from, size_t to, FirmwareIdentity* identity) {
  to = std::min(to, kFlashSize);
  // Every byte offset is tried, not only even ones, and a block must fit wholly below to.
  for (size_t at = from; at + kIdentityBlockSize <= to; ++at) {
    const uint8_t* block = flash + at;
    if (std::memcmp(block, kIdentityMagic, sizeof kIdentityMagic) != 0) continue;
    const uint16_t start = GetWord(block + kStartOffset);
    const uint16_t length = GetWord(block + kLengthOffset);
    // A range past the 64 KiB flash is skipped before the CRC would read it.
    if (static_cast<size_t>(start) + length > kFlashSize) continue;
    const uint16_t crc = GetWord(block + kCrcOffset);
    if (BlockCrc(flash, block, start, length) != crc) continue;
    const char* code = reinterpret_cast<const char*>(block + kCodeOffset);
    const uint16_t version = GetWord(block + kVersionOffset);
    char line[32];
    // Version 204 prints as 2.04. strnlen stops at 8 because a full-length code has no NUL.
    std::snprintf(line, sizeof line, "%.*s %d.%02d",
                  static_cast<int>(strnlen(code, kIdentityCodeSize)), code, version / 100,
                  version % 100);
    identity->line = line;
    identity->start = start;
    identity->length = length;
    identity->crc = crc;
    return true;
  }
  return false;
}

}  // namespace vorobsl
