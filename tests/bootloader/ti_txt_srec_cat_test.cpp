// The TI-TXT reader against srecord's srec_cat, run on the build machine
// (POSIX only: it pipes the files through the srec_cat program).
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bootloader/ti_txt_reader.h"
#include "bootloader/voro_bsl_host.h"
#include "tests/support/image_memory.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl {
namespace {

using testing::LogCapture;
using testing::Memory;
using testing::TempDir;
using testing::VirtualClock;

std::string Image(const VoroBSLHost& host) {
  return std::string(host.image.get(), host.imageLength);
}

class SrecCatCrossCheckTest : public ::testing::Test {
 protected:
  VirtualClock clock_;
  EngineContext context_{{&clock_, {}}};
  LogCapture capture_;
  VoroBSLHost host_{capture_.Log(), context_};
};

// Random TI-TXT files against what srecord's srec_cat reads from them.
class SrecCrossCheck {
 public:
  explicit SrecCrossCheck(uint32_t seed) : random_(seed) {}

  // A file of data sections below the bootloader's flash, perhaps one in it
  // (skipped) and one just past it (kept), and a vector section.
  std::string Make() {
    uint32_t address = Pick(0x1000, 0x3000);
    for (int n = Pick(1, 5); n > 0; --n) {
      const uint32_t length = Pick(1, 400);
      AddSection(address, length, true);
      address += length + Pick(2, 0x800);
    }
    if (Pick(0, 1) == 1) AddSection(Pick(0xFA00, 0xFD00), Pick(1, 64), false);
    if (Pick(0, 1) == 1) AddSection(0xFDFF, Pick(1, 100), true);
    const uint32_t firstVector = Pick(0, 15);
    AddSection(0xFFE0 + 2 * firstVector, Pick(1, 2 * (16 - firstVector)), true);
    return text_ + "q" + lineEnd_;
  }

  // What srec_cat reads, less the skipped section, plus the 0xFF our image
  // pairs with the odd last byte of a section.
  Memory Expected(const Memory& srec) const {
    Memory expected;
    for (const auto& [address, byte] : srec) {
      if (skipped_.count(address) == 0) expected[address] = byte;
    }
    for (uint32_t pad : pads_)
      expected[pad] = 0xFF;
    return expected;
  }

 private:
  uint32_t Pick(uint32_t low, uint32_t high) {
    return std::uniform_int_distribution<uint32_t>(low, high)(random_);
  }

  std::string Byte() {
    char text[3];
    std::snprintf(text, sizeof text, Pick(0, 3) == 0 ? "%02x" : "%02X", Pick(0, 255));
    return text;
  }

  std::string Separator() {
    static const char* separators[] = {" ", " ", " ", "  ", "\t", " \t "};
    return separators[Pick(0, 5)];
  }

  // Lines of up to 16 bytes; only the last may hold an odd count, as a
  // mid-section odd line would move the rest of the section by its pad byte.
  void AddSection(uint32_t start, uint32_t length, bool kept) {
    lineEnd_ = Pick(0, 1) == 1 ? "\r\n" : "\n";
    char address[8];
    std::snprintf(address, sizeof address, "@%04X", start);
    text_ += address + lineEnd_;
    for (uint32_t done = 0; done < length;) {
      uint32_t count = std::min<uint32_t>(length - done, Pick(0, 3) == 0 ? 2 * Pick(1, 8) : 16);
      if (done + count < length) count &= ~1u;
      for (uint32_t i = 0; i < count; ++i)
        text_ += Byte() + (i + 1 < count ? Separator() : "");
      text_ += (Pick(0, 4) == 0 ? " " : "") + lineEnd_;
      done += count;
    }
    for (uint32_t a = start; a < start + length; ++a) {
      if (!kept) skipped_.insert(a);
    }
    if (kept && length % 2 == 1) pads_.push_back(start + length);
  }

  std::mt19937 random_;
  std::string text_;
  std::string lineEnd_ = "\n";
  std::set<uint32_t> skipped_;
  std::vector<uint32_t> pads_;
};

// srec_cat's reading of a file, from its Intel hex output.
Memory SrecRead(const std::string& path) {
  Memory memory;
  const std::string command = "srec_cat '" + path + "' -ti_txt -o - -intel 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run srec_cat";
    return memory;
  }
  char line[600];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    unsigned count = 0, address = 0, type = 0;
    if (std::sscanf(line, ":%2x%4x%2x", &count, &address, &type) != 3) {
      ADD_FAILURE() << "srec_cat said: " << line;
      continue;
    }
    for (unsigned i = 0; type == 0 && i < count; ++i) {
      unsigned byte = 0;
      std::sscanf(line + 9 + 2 * i, "%2x", &byte);
      memory[address + i] = static_cast<uint8_t>(byte);
    }
  }
  EXPECT_EQ(pclose(pipe), 0) << "srec_cat failed (scripts/setup.sh installs package srecord)";
  return memory;
}

TEST_F(SrecCatCrossCheckTest, ReadsRandomFilesAsSrecCatDoes) {
  TempDir dir;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    SrecCrossCheck check(seed);
    const std::string path = dir.File("Random-" + std::to_string(seed) + ".txt");
    testing::WriteFileBytes(path, check.Make());
    ASSERT_EQ(BSLLoadTIFile(&host_, path.c_str()), 1) << testing::ReadFileBytes(path);

    const Memory srec = SrecRead(path);
    ASSERT_FALSE(srec.empty());
    Memory expected = check.Expected(srec);
    Memory expectedTop;
    for (uint32_t a = 0xFFE0; a <= 0xFFFF; ++a) {
      if (expected.count(a) == 0) continue;
      expectedTop[a] = expected[a];
      expected.erase(a);
    }
    EXPECT_EQ(testing::ImageTextMemory(Image(host_)), expected);
    // Vector words the file leaves out read as erased flash on both sides.
    Memory top;
    testing::AddVectors(&top, host_.vectors);
    const std::vector<uint8_t> ours = testing::FlashOf(top);
    const std::vector<uint8_t> theirs = testing::FlashOf(expectedTop);
    EXPECT_EQ(std::vector<uint8_t>(ours.begin() + 0xFFE0, ours.end()),
              std::vector<uint8_t>(theirs.begin() + 0xFFE0, theirs.end()));
  }
}

}  // namespace
}  // namespace vorobsl
