/*
 * Splits a bootloader line into command letter and payload and checks its checksum, with ParseHex
 * serving both the checksum digits and the numeric payloads.
 */
#include "sim/bsl_frame.h"

namespace vorobsl::sim {

namespace {

constexpr size_t kChecksumDigits = 4;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool ParseHex(std::string_view text, size_t maxDigits, uint32_t* value) {
  if (text.empty() || text.size() > maxDigits) return false;
  uint32_t result = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) return false;
    result = result * 16 + static_cast<uint32_t>(digit);
  }
  *value = result;
  return true;
}

uint16_t BslChecksum(std::string_view text) {
  uint32_t sum = 0;
  for (char c : text)
    sum = (sum + static_cast<unsigned char>(c)) % 65535;
  return static_cast<uint16_t>(sum);
}

FrameCheck ParseBslFrame(std::string_view line, BslFrame* frame) {
  // The letter, the '.' and the digits at least.
  if (line.size() < 2 + kChecksumDigits) return FrameCheck::kNotAFrame;
  // Example: "g.0095" has size 6, so dot is 1; 'g' (103) plus '.' (46) is 149, 0x95, a good frame
  // with an empty payload.
  const size_t dot = line.size() - kChecksumDigits - 1;
  uint32_t checksum = 0;
  if (line[dot] != '.' || !ParseHex(line.substr(dot + 1), kChecksumDigits, &checksum)) {
    return FrameCheck::kNotAFrame;
  }
  if (BslChecksum(line.substr(0, dot + 1)) != checksum) return FrameCheck::kBadChecksum;
  frame->letter = line[0];
  frame->payload = line.substr(1, dot - 1);
  return FrameCheck::kGood;
}

}  // namespace vorobsl::sim
