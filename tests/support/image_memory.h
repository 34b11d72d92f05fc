// The flash contents a firmware image describes, worked out independently of
// the reader and the sender, so tests can compare images byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace vorobsl::testing {

using Memory = std::map<uint32_t, uint8_t>;

// Image text: sections of '@' and four hex digits, then words of four hex
// digits, high byte first.
inline Memory ImageTextMemory(const std::string& text) {
  Memory memory;
  uint32_t address = 0;
  for (size_t at = 0; at < text.size();) {
    if (text[at] == '@') {
      address = static_cast<uint32_t>(std::strtoul(text.substr(at + 1, 4).c_str(), nullptr, 16));
      at += 5;
      continue;
    }
    if (at + 4 > text.size()) {
      ADD_FAILURE() << "image text ends inside a word at " << at;
      break;
    }
    const auto word = static_cast<uint32_t>(std::strtoul(text.substr(at, 4).c_str(), nullptr, 16));
    memory[address++] = static_cast<uint8_t>(word & 0xFF);
    memory[address++] = static_cast<uint8_t>(word >> 8);
    at += 4;
  }
  return memory;
}

// The vectors that are set (not 0xFFFF) at 0xFFE0 + 2 * index, low byte first.
inline void AddVectors(Memory* memory, const uint32_t* vectors, int count = 16) {
  for (int i = 0; i < count; ++i) {
    if (vectors[i] == 0xFFFF) continue;
    (*memory)[0xFFE0 + 2 * i] = static_cast<uint8_t>(vectors[i] & 0xFF);
    (*memory)[0xFFE0 + 2 * i + 1] = static_cast<uint8_t>(vectors[i] >> 8);
  }
}

// 64 KiB with memory written in; 0xFF (erased) elsewhere.
inline std::vector<uint8_t> FlashOf(const Memory& memory) {
  std::vector<uint8_t> flash(0x10000, 0xFF);
  for (const auto& [address, byte] : memory)
    flash[address & 0xFFFF] = byte;
  return flash;
}

}  // namespace vorobsl::testing
