#include "firmware/identity_block.h"

#include <algorithm>
#include <cstring>

namespace vorobsl {

namespace {

constexpr size_t kCrcOffset = 20;

void PutWord(uint8_t* at, uint16_t word) {
  at[0] = static_cast<uint8_t>(word & 0xFF);
  at[1] = static_cast<uint8_t>(word >> 8);
}

uint16_t GetWord(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

uint16_t BlockCrc(const uint8_t* flash, const uint8_t* block, uint16_t start, uint16_t length) {
  const uint16_t crc = Crc16Ccitt(flash + start, length);
  return Crc16Ccitt(block, kCrcOffset, crc);
}

}  // namespace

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
  std::array<uint8_t, kIdentityBlockSize> block{};
  std::memcpy(block.data(), kIdentityMagic, sizeof kIdentityMagic);
  std::memcpy(block.data() + sizeof kIdentityMagic, line.data(),
              std::min(line.size(), kIdentityLineSize));
  PutWord(block.data() + 16, start);
  PutWord(block.data() + 18, length);
  PutWord(block.data() + kCrcOffset, BlockCrc(flash, block.data(), start, length));
  return block;
}

bool FindIdentityBlock(const uint8_t* flash, size_t from, size_t to, FirmwareIdentity* identity) {
  if (to > kFlashSize) to = kFlashSize;
  for (size_t at = from; at + kIdentityBlockSize <= to; ++at) {
    const uint8_t* block = flash + at;
    if (std::memcmp(block, kIdentityMagic, sizeof kIdentityMagic) != 0) continue;
    const uint16_t start = GetWord(block + 16);
    const uint16_t length = GetWord(block + 18);
    if (static_cast<size_t>(start) + length > kFlashSize) continue;
    const uint16_t crc = GetWord(block + kCrcOffset);
    if (BlockCrc(flash, block, start, length) != crc) continue;
    const char* text = reinterpret_cast<const char*>(block + sizeof kIdentityMagic);
    identity->line.assign(text, strnlen(text, kIdentityLineSize));
    identity->start = start;
    identity->length = length;
    identity->crc = crc;
    return true;
  }
  return false;
}

}  // namespace vorobsl
