// The bootloader's framed commands as they arrive: a command letter, the
// payload, '.', four hexadecimal checksum digits, carriage return (not part
// of the line given here). The checksum is the sum of the character codes of
// letter, payload and '.' modulo 65535.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorobsl::sim {

struct BslFrame {
  char letter = 0;
  std::string_view payload;
};

enum class FrameCheck {
  kGood,
  kNotAFrame,    // no ".XXXX" at its end: a text line, not a frame
  kBadChecksum,  // damaged on the line
};

FrameCheck ParseBslFrame(std::string_view line, BslFrame* frame);

// The checksum over text (letter, payload and the '.').
uint16_t BslChecksum(std::string_view text);

// Hexadecimal digits to a number; false when text is empty, longer than
// maxDigits or holds anything but hexadecimal digits.
bool ParseHex(std::string_view text, size_t maxDigits, uint32_t* value);

}  // namespace vorobsl::sim
