/*
 * Checks a loaded image text before anything is erased. ForEachSection splits the text at each '@'
 * and hands a callback each section's address and character range, stopping when the callback
 * returns false. CheckImageSections places each section's byte range with PlaceOf and replays its
 * bytes into a per-address mask of cleared bits; CheckImageVectors marks every byte any section
 * covers, then tests each vector's target against that map.
 */
#include "bootloader/image_layout.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "firmware/builtin_firmware.h"
#include "firmware/flash_map.h"

namespace vorobsl {

namespace {

constexpr uint32_t kFlashEnd = 0x10000;
// The bootloader's last word takes two bytes, so this is one past its last byte.
constexpr uint32_t kBootloaderEnd = kBootloaderLastWord + 2;

// The sections of an image text: '@', four address characters, then two
// characters a byte up to the next '@'. f(first, contents, next) for each.
template <typename F>
void ForEachSection(const char* image, size_t length, F f) {
  size_t at = 0;
  while (at < length) {
    const size_t contents = at + 5;
    // An '@' without four address characters after it ends the walk.
    if (contents > length) break;
    size_t next = contents;
    while (next < length && image[next] != '@')
      ++next;
    const uint32_t first =
        static_cast<uint32_t>(std::strtoul(std::string(image + at + 1, 4).c_str(), nullptr, 16));
    if (!f(first, contents, next)) return;
    at = next;
  }
}

SectionPlace PlaceOf(uint32_t first, uint32_t end) {
  if (first < kUpdateEraseFirst) return SectionPlace::kBelowFlash;
  // Half-open overlap of [first, end) with the bootloader's flash; the tests run in this order, so
  // the first one that matches names the place.
  if (first < kBootloaderEnd && end > kBootloaderFirst) return SectionPlace::kIntoBootloader;
  if (end > kFlashEnd) return SectionPlace::kPastFlash;
  if (end > kVectorTable) return SectionPlace::kIntoVectors;
  return SectionPlace::kInside;
}

}  // namespace

SectionFit CheckImageSections(const char* image, size_t length) {
  // The bits the sections before have cleared, a byte for each address.
  std::vector<uint8_t> cleared(kFlashEnd, 0);
  SectionFit fit;
  ForEachSection(image, length, [&](uint32_t first, size_t contents, size_t next) {
    // Two characters make a byte: address 0xC000 with 8 data characters gives end 0xC004, reported
    // last byte 0xC003.
    const uint32_t end = first + static_cast<uint32_t>((next - contents) / 2);
    const SectionPlace place = PlaceOf(first, end);
    if (place != SectionPlace::kInside) {
      fit = {place, first, end - 1};
      return false;
    }
    uint32_t address = first;
    // A kInside section ends at or below kVectorTable, so address stays inside cleared; characters
    // short of a full word at the end are skipped.
    for (size_t word = contents; word + 4 <= next; word += 4, address += 2) {
      const auto value = std::strtoul(std::string(image + word, 4).c_str(), nullptr, 16);
      // The low byte goes to address, the high byte to address + 1.
      const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF),
                                static_cast<uint8_t>(value >> 8)};
      for (uint32_t i = 0; i < 2; ++i) {
        // An earlier byte 0x0F cleared bits 0xF0; a later 0x1F needs bit 0x10 set, and 0xF0 & 0x1F
        // is 0x10, so the section fails.
        if ((cleared[address + i] & bytes[i]) != 0) {
          fit = {SectionPlace::kOverEarlier, first, end - 1};
          return false;
        }
        cleared[address + i] |= static_cast<uint8_t>(~bytes[i]);
      }
    }
    return true;
  });
  return fit;
}

VectorFit CheckImageVectors(const char* image, size_t length,
                            const uint32_t (&vectors)[kVectorCount]) {
  std::vector<bool> written(kFlashEnd, false);
  ForEachSection(image, length, [&](uint32_t first, size_t contents, size_t next) {
    // Clamped so a section running past the flash marks only what lies inside it.
    const uint32_t end = std::min(first + static_cast<uint32_t>((next - contents) / 2), kFlashEnd);
    for (uint32_t address = first; address < end; ++address)
      written[address] = true;
    return true;
  });
  constexpr int kReset = kVectorCount - 1;
  for (int i = 0; i < kVectorCount; ++i) {
    const uint32_t target = vectors[i];
    // Absent vectors are skipped, but the reset vector is tested even when it holds kNoVector.
    if (target == kNoVector && i != kReset) continue;
    if (target >= kFlashEnd || !written[target]) return {false, i, target};
  }
  return {};
}

}  // namespace vorobsl
