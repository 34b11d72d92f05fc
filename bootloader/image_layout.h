// Where an image's sections lie against the instruments' flash
// (firmware/flash_map.h): an image must be written only where an update has
// erased, never over the bootloader's own flash or past the end of the flash,
// and the place to find out is before anything is erased.
#pragma once

#include <cstddef>
#include <cstdint>

#include "firmware/flash_map.h"

namespace vorobsl {

enum class SectionPlace {
  kInside,          // every section lies where an update may write
  kBelowFlash,      // starts below the erased flash
  kIntoBootloader,  // reaches into the bootloader's own flash
  kIntoVectors,     // runs into the interrupt vector table
  kPastFlash,       // runs past the last address of the flash
  kOverEarlier,     // needs bits an earlier section cleared set again
};

struct SectionFit {
  SectionPlace place = SectionPlace::kInside;
  uint32_t first = 0;  // the first section that does not fit: its first
  uint32_t last = 0;   // and last byte
};

// The first section of the image text ("@CC00" + four hexadecimal characters
// a word ...) that does not fit, or kInside. Flash is programmed only from 1
// to 0: a section may write over an earlier one only where the bits agree.
SectionFit CheckImageSections(const char* image, size_t length);

// Whether the vector table sends the instrument into the image's own code:
// the reset vector must be given, and every vector given (not 0xFFFF) must
// point at a byte a section writes. Otherwise the restart after the update
// runs into erased flash, or into data, and the instrument is left in its
// bootloader or worse.
struct VectorFit {
  bool fits = true;
  int index = 0;        // the first vector that does not fit (kVectorCount - 1: reset)
  uint32_t target = 0;  // where it points
};
VectorFit CheckImageVectors(const char* image, size_t length,
                            const uint32_t (&vectors)[kVectorCount]);

}  // namespace vorobsl
