// Helpers for the simulator's tests: an instrument on the in-process line
// under a virtual clock, one exchange at the serial level, bootloader frames
// and firmware images with an identity block.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "firmware/identity_block.h"
#include "log/voro_log.h"
#include "serial/voro_serial.h"
#include "sim/instrument.h"
#include "sim/sim_model.h"
#include "sim/sim_port.h"
#include "tests/support/ti_txt_writer.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl::sim::testing {

inline constexpr const char* kPortName = "simport";

inline std::unique_ptr<Instrument> MakeInstrument(const char* model, FaultSet faults = {},
                                                  SimMode mode = SimMode::kApp,
                                                  SimTiming timing = WireTiming(),
                                                  int battery = 85) {
  const SimModel* found = FindSimModel(model);
  InstrumentState state = MakeInstrumentState(*found, found->version, mode, faults.uninitialized);
  state.battery = battery;
  return std::make_unique<Instrument>(std::move(state), std::move(faults), timing);
}

inline FaultSet Faults(const std::vector<const char*>& specs) {
  FaultSet faults;
  std::string error;
  for (const char* spec : specs)
    AddFault(&faults, spec, &error);
  return faults;
}

// One command at the serial level, as the updater's transaction makes it:
// purge, write, wait for the terminator, read what came.
inline std::string Exchange(VoroSerial* port, const std::string& command, char terminator,
                            uint32_t timeoutMs = 1000) {
  VSPurge(port, 1);
  size_t written = 0;
  VSWrite(port, command.data(), command.size(), &written);
  VSWait(port, timeoutMs, terminator);
  char answer[kReadBufferSize + 1] = {};
  size_t got = 0;
  VSRead(port, answer, kReadBufferSize, &got);
  return std::string(answer, got);
}

// A framed bootloader command: letter, payload, '.', the checksum, CR.
inline std::string Frame(char letter, const std::string& payload) {
  const std::string text = letter + payload + ".";
  unsigned sum = 0;
  for (char c : text)
    sum = (sum + static_cast<unsigned char>(c)) % 65535;
  char checksum[8];
  std::snprintf(checksum, sizeof checksum, "%04X\r", sum);
  return text + checksum;
}

// Flash bytes as the words of a 'W' payload: four hexadecimal digits a word,
// high byte first.
inline std::string WordsOf(const uint8_t* bytes, size_t count) {
  std::string text;
  char word[8];
  for (size_t i = 0; i + 1 < count; i += 2) {
    std::snprintf(word, sizeof word, "%02X%02X", bytes[i + 1], bytes[i]);
    text += word;
  }
  return text;
}

// A firmware image as the updater holds it: its sections as flash bytes and its vectors.
struct TestImage {
  std::vector<uint8_t> flash = std::vector<uint8_t>(kFlashSize, 0xFF);
  struct Section {
    uint16_t start;
    uint16_t length;
  };
  std::vector<Section> sections;
  uint16_t vectors[16] = {};

  // The image text ("@CC00" + words ...) the updater sends.
  std::string Text() const {
    std::string text;
    char address[8];
    for (const Section& section : sections) {
      std::snprintf(address, sizeof address, "@%04X", section.start);
      text += address + WordsOf(flash.data() + section.start, section.length);
    }
    return text;
  }
};

// Code from start (length bytes, even), an identity block for line at 0xFE00,
// and vectors whose reset entry points at the code.
inline TestImage MakeTestImage(const std::string& line, uint16_t start, uint16_t length,
                               uint32_t seed = 7) {
  TestImage image;
  for (uint16_t i = 0; i < length; ++i) {
    seed = seed * 1664525u + 1013904223u;
    image.flash[start + i] = static_cast<uint8_t>(seed >> 24);
  }
  const auto block = MakeIdentityBlock(image.flash.data(), line, start, length);
  std::copy(block.begin(), block.end(), image.flash.begin() + 0xFE00);
  image.sections = {{start, length}, {0xFE00, static_cast<uint16_t>(kIdentityBlockSize)}};
  for (int i = 0; i < 15; ++i)
    image.vectors[i] = static_cast<uint16_t>(start + 2 * i);
  image.vectors[0] = 0xFFFF;
  image.vectors[15] = start;
  for (int i = 0; i < 16; ++i) {
    image.flash[0xFFE0 + 2 * i] = static_cast<uint8_t>(image.vectors[i] & 0xFF);
    image.flash[0xFFE0 + 2 * i + 1] = static_cast<uint8_t>(image.vectors[i] >> 8);
  }
  return image;
}

// The image as a TI-TXT file holds it, for tests that open a firmware file.
inline std::string TiTxtOf(const TestImage& image) {
  std::vector<vorobsl::testing::TiTxtSection> sections;
  for (const TestImage::Section& s : image.sections) {
    sections.push_back({s.start, std::vector<uint8_t>(image.flash.begin() + s.start,
                                                      image.flash.begin() + s.start + s.length)});
  }
  return vorobsl::testing::TiTxt(sections, image.vectors);
}

// An instrument on the in-process line, a virtual clock and an open port.
class SimTest : public ::testing::Test {
 protected:
  void Start(std::unique_ptr<Instrument> instrument) {
    instrument_ = std::move(instrument);
    line_ = std::make_unique<SimLine>(instrument_.get(), kPortName, clock_);
    ASSERT_EQ(VSOpen(&port_, kPortName, 9600), 1);
  }
  void TearDown() override {
    VSClose(&port_);
    line_.reset();
  }
  std::string Ask(const std::string& command, char terminator = '>', uint32_t timeoutMs = 1000) {
    return Exchange(&port_, command, terminator, timeoutMs);
  }
  void Reopen() {
    VSClose(&port_);
    ASSERT_EQ(VSOpen(&port_, kPortName, 9600), 1);
  }

  vorobsl::testing::VirtualClock clock_;
  std::unique_ptr<Instrument> instrument_;
  std::unique_ptr<SimLine> line_;
  // Opens whichever line the test started last.
  EngineContext context_{{&clock_, [this] { return line_->MakeDevice(); }}};
  VoroSerial port_{SilentLog(), context_};
};

}  // namespace vorobsl::sim::testing
