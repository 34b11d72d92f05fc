// The firmware the program carries: the image VoroBSLHost starts with.
//
// The data (firmware/builtin_firmware_data.cpp) and the sample file users can
// load (firmware/Tz3k-2-04.txt) are written by vorobsl-make-firmware; a test
// keeps the committed copies equal to what the generator writes.
#pragma once

#include <cstdint>

#include "firmware/flash_map.h"

namespace vorobsl {

inline constexpr uint32_t kNoVector = 0xFFFF;

struct BuiltinFirmware {
  const char* title;  // at most 64 characters
  int32_t version;    // major*100 + minor*10 + revision
  uint8_t modelIndex;
  const char* text;     // image text: "@" and four address digits, then hex words, per section
  uint32_t textLength;  // characters in text
  // What the text must measure: its length and the sum of its characters as
  // signed bytes, recorded when it was generated.
  uint32_t checkLength;
  int32_t checkSum;
  uint32_t vectors[kVectorCount];
};

extern const BuiltinFirmware kBuiltinFirmware;

}  // namespace vorobsl
