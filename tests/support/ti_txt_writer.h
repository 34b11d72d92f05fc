// Writes TI-TXT text for tests that need firmware files of their own: the
// sections of a flash image, then the vector section at 0xFFE0, then "q".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vorobsl::testing {

struct TiTxtSection {
  uint16_t start;
  std::vector<uint8_t> bytes;
};

inline std::string TiTxt(const std::vector<TiTxtSection>& sections, const uint16_t (&vectors)[16]) {
  std::string text;
  char piece[16];
  auto section = [&](uint16_t start, const std::vector<uint8_t>& bytes) {
    std::snprintf(piece, sizeof piece, "@%04X\n", start);
    text += piece;
    for (size_t i = 0; i < bytes.size(); ++i) {
      std::snprintf(piece, sizeof piece, "%02X", bytes[i]);
      text += piece;
      text += (i % 16 == 15 || i + 1 == bytes.size()) ? "\n" : " ";
    }
  };
  for (const TiTxtSection& s : sections)
    section(s.start, s.bytes);
  std::vector<uint8_t> table;
  for (uint16_t vector : vectors) {
    table.push_back(static_cast<uint8_t>(vector & 0xFF));
    table.push_back(static_cast<uint8_t>(vector >> 8));
  }
  section(0xFFE0, table);
  return text + "q\n";
}

}  // namespace vorobsl::testing
