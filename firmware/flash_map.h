// The instruments' flash as the updater sees it: the information and main
// segments an update erases, the bootloader's own flash that no image may
// touch, and the interrupt vector table. The reader, the bootloader
// operations and the update all take their addresses from here.
#pragma once

#include <cstdint>

namespace vorobsl {

// Two 128-byte information segments, then 512-byte main segments.
inline constexpr uint32_t kInfoSegments = 0x1000;
inline constexpr uint32_t kInfoSegmentSize = 128;
inline constexpr uint32_t kMainSegments = 0x1100;
inline constexpr uint32_t kMainSegmentSize = 512;

// What an update erases: from the information segments to the last byte
// below the bootloader, which BSLEraseFlash takes as its end.
inline constexpr uint32_t kUpdateEraseFirst = kInfoSegments;
inline constexpr uint32_t kUpdateEraseEnd = 0xF9FF;

// The bootloader's own flash: a section starting from kBootloaderFirst up to
// its last word is never part of an image.
inline constexpr uint32_t kBootloaderFirst = 0xFA00;
inline constexpr uint32_t kBootloaderLastWord = 0xFDFE;

// The interrupt vectors: kVectorCount words from kVectorTable to 0xFFFE, the
// last one the reset vector.
inline constexpr uint32_t kVectorTable = 0xFFE0;
inline constexpr int kVectorCount = 16;

}  // namespace vorobsl
