/*
 * Keeps the flash image as a byte array and enforces the bootloader's rules on it. Erases work on
 * whole information or main segments. Programming may only clear bits, and the bootloader area can
 * be neither erased nor programmed. Erasing application flash clears the refused-write flag and
 * takes a non-blank top segment with it, so the vectors and identity data never outlive the code.
 * Load bypasses every rule.
 */
#include "sim/flash_memory.h"

#include <algorithm>
#include <cstring>

namespace vorobsl::sim {

namespace {

constexpr uint32_t kInfoSegment = 128;
constexpr uint32_t kMainSegment = 512;
constexpr uint32_t kFactoryCodeBytes = 4096;

// Bytes that look like code: a fixed sequence, so every run starts alike.
void FillCode(uint8_t* at, size_t count, uint32_t seed) {
  // The same seed always yields the same bytes; each byte is bits 16 to 23 of the next generator
  // state.
  for (size_t i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    at[i] = static_cast<uint8_t>(seed >> 16);
  }
}

}  // namespace

FlashMemory::FlashMemory() {
  bytes_.fill(0xFF);
  FillCode(bytes_.data() + kBootloaderStart, kTopSegmentStart - kBootloaderStart, 0xB5u);
}

// At masks the address, so the word at 0xFFFF takes its high byte from 0x0000.
uint16_t FlashMemory::Word(uint32_t address) const {
  return static_cast<uint16_t>(At(address) | (At(address + 1) << 8));
}

int FlashMemory::EraseSegmentAt(uint32_t address) {
  if (address < kInfoStart || address >= kFlashSize) return 0;
  if (address >= kBootloaderStart && address < kTopSegmentStart) return 0;
  if (address < kApplicationStart) {
    // Rounds down to the 128-byte segment counted from 0x1000: address 0x1085 erases
    // 0x1080..0x10FF.
    const uint32_t start = address - (address - kInfoStart) % kInfoSegment;
    Erase(start, start + kInfoSegment);
    return 1;
  }
  // Address 0x1150 rounds to 0x1000, raised to 0x1100, so only the short first segment
  // 0x1100..0x11FF is erased; 0x1234 erases 0x1200..0x13FF.
  const uint32_t start = std::max(address & ~(kMainSegment - 1), kApplicationStart);
  const uint32_t end = (address & ~(kMainSegment - 1)) + kMainSegment;
  Erase(start, end);
  // Erasing the top segment itself (0xFE00..0xFFFF) leaves the refused-write flag as it was.
  if (start >= kTopSegmentStart) return 1;
  writeRefused_ = false;
  if (Blank(kTopSegmentStart, kFlashSize)) return 1;
  Erase(kTopSegmentStart, kFlashSize);
  return 2;
}

bool FlashMemory::Program(uint32_t address, const uint8_t* bytes, size_t count) {
  const bool outside = address < kInfoStart || address + count > kFlashSize;
  const bool intoBootloader = address < kTopSegmentStart && address + count > kBootloaderStart;
  bool needsErase = false;
  for (size_t i = 0; !outside && !intoBootloader && i < count; ++i) {
    // A requested 1 over a stored 0 needs an erase: stored 0x0F and wanted 0x1F give 0x0F & 0x1F =
    // 0x0F, not 0x1F, so the whole write is refused.
    if ((bytes_[address + i] & bytes[i]) != bytes[i]) needsErase = true;
  }
  if (outside || intoBootloader || needsErase) {
    writeRefused_ = true;
    return false;
  }
  std::memcpy(bytes_.data() + address, bytes, count);
  return true;
}

void FlashMemory::Load(uint32_t address, const uint8_t* bytes, size_t count) {
  if (address >= kFlashSize) return;
  // Clipped at the end of flash; no segment or bit rule applies here.
  count = std::min<size_t>(count, kFlashSize - address);
  std::memcpy(bytes_.data() + address, bytes, count);
}

void FlashMemory::Erase(uint32_t start, uint32_t end) {
  std::fill(bytes_.begin() + start, bytes_.begin() + end, 0xFF);
}

bool FlashMemory::Blank(uint32_t start, uint32_t end) const {
  return std::all_of(bytes_.begin() + start, bytes_.begin() + end,
                     [](uint8_t byte) { return byte == 0xFF; });
}

void LoadFactoryImage(FlashMemory* flash) {
  uint8_t code[kFactoryCodeBytes];
  FillCode(code, sizeof code, 0xC0DEu);
  flash->Load(kApplicationStart, code, sizeof code);
  // Every handler at the start of the code; the unused first vector left blank.
  uint8_t vectors[32];
  for (size_t i = 0; i < sizeof vectors; i += 2) {
    vectors[i] = static_cast<uint8_t>(kApplicationStart & 0xFF);
    vectors[i + 1] = static_cast<uint8_t>(kApplicationStart >> 8);
  }
  // Every other word holds 0x1100 little-endian, and the last word lands on the reset vector at
  // 0xFFFE.
  vectors[0] = vectors[1] = 0xFF;
  flash->Load(kVectorTable, vectors, sizeof vectors);
}

}  // namespace vorobsl::sim
