#include "bootloader/image_layout.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "firmware/flash_map.h"

namespace vorobsl {

namespace {

constexpr uint32_t kFlashEnd = 0x10000;
constexpr uint32_t kBootloaderEnd = kBootloaderLastWord + 2;

SectionPlace PlaceOf(uint32_t first, uint32_t end) {
  if (first < kUpdateEraseFirst) return SectionPlace::kBelowFlash;
  if (first < kBootloaderEnd && end > kBootloaderFirst) return SectionPlace::kIntoBootloader;
  if (end > kFlashEnd) return SectionPlace::kPastFlash;
  if (end > kVectorTable) return SectionPlace::kIntoVectors;
  return SectionPlace::kInside;
}

}  // namespace

SectionFit CheckImageSections(const char* image, size_t length) {
  // The bits the sections before have cleared, a byte for each address.
  std::vector<uint8_t> cleared(kFlashEnd, 0);
  size_t at = 0;
  while (at < length) {
    // '@', four address characters, then two characters a byte up to the next '@'.
    const size_t contents = at + 5;
    if (contents > length) break;
    size_t next = contents;
    while (next < length && image[next] != '@')
      ++next;
    const uint32_t first =
        static_cast<uint32_t>(std::strtoul(std::string(image + at + 1, 4).c_str(), nullptr, 16));
    const uint32_t end = first + static_cast<uint32_t>((next - contents) / 2);
    const SectionPlace place = PlaceOf(first, end);
    if (place != SectionPlace::kInside) return {place, first, end - 1};
    uint32_t address = first;
    for (size_t word = contents; word + 4 <= next; word += 4, address += 2) {
      const auto value = std::strtoul(std::string(image + word, 4).c_str(), nullptr, 16);
      const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF),
                                static_cast<uint8_t>(value >> 8)};
      for (uint32_t i = 0; i < 2; ++i) {
        if ((cleared[address + i] & bytes[i]) != 0) {
          return {SectionPlace::kOverEarlier, first, end - 1};
        }
        cleared[address + i] |= static_cast<uint8_t>(~bytes[i]);
      }
    }
    at = next;
  }
  return {};
}

}  // namespace vorobsl
