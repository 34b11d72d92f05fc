/*
 * Runs connect, erase, firmware and vector sending and disconnect against ScriptedBootloader,
 * which plays a resident bootloader on the fake line. That bootloader answers the handshake
 * strings, checks every frame's checksum, records the frame and writes 'W' and 'V' data into its
 * own flash image. Progress goes through the host's callback into reports_, and the callback's
 * return value lets a test stop an operation. Tests check the frames sent, the reports, the log
 * lines and, for the built-in image, what ended up in the simulated flash.
 */
#include "bootloader/bsl_operations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bootloader/ti_txt_reader.h"
#include "bootloader/voro_bsl_host.h"
#include "firmware/builtin_firmware.h"
#include "firmware/identity_block.h"
#include "host/result_codes.h"
#include "tests/support/fake_port.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl {
namespace {

using testing::FakeLine;
using testing::LogCapture;
using testing::VirtualClock;

// A frame as the bootloader saw it: its letter, and the text between that letter and the
// checksum's dot.
struct Frame {
  char letter;
  std::string payload;
};

// A resident bootloader on the fake line: it answers the boot handshake, checks
// each frame's checksum, answers it and programs its flash from '@', 'W' and 'V'.
class ScriptedBootloader {
 public:
  // Every write on the line is handed to Take, so each write has to be one whole string, either a
  // handshake string or a complete frame.
  explicit ScriptedBootloader(FakeLine& line) {
    line.OnWrite([this](const std::string& written, FakeLine& l) { Take(written, l); });
  }

  // These three strings script the handshake replies; an empty one feeds nothing, which reads as
  // silence.
  std::string bootAnswer = "boot ZUPH\r\nVoroBSL\r\n";
  std::string probeAnswer = "$";
  std::string openAnswer = "#";
  // The answer to a frame; empty is silence.
  std::function<std::string(const Frame&)> answer = [](const Frame& frame) {
    return std::string(frame.letter == 'g' ? "+3+\r" : "+\r");
  };

  // Counts the boot strings received, which the failure cases use to tell a single attempt from
  // retries.
  int boots = 0;
  std::vector<Frame> frames;
  // Erased flash reads 0xFF; Store indexes it with the address masked to 16 bits.
  std::vector<uint8_t> flash = std::vector<uint8_t>(kFlashSize, 0xFF);

  std::vector<Frame> Frames(char letter) const {
    std::vector<Frame> found;
    for (const Frame& frame : frames) {
      if (frame.letter == letter) found.push_back(frame);
    }
    return found;
  }

 private:
  void Take(const std::string& written, FakeLine& line) {
    if (written == "boot ZUPH\r") {
      ++boots;
      Feed(line, bootAnswer);
    } else if (written == "\r") {
      Feed(line, probeAnswer);
    } else if (written == "P") {
      Feed(line, openAnswer);
    } else {
      // A frame is letter, payload, '.', four hex digits and a carriage return, so the dot sits
      // six from the end and the shortest frame, g.0095 with its carriage return, is seven
      // characters.
      ASSERT_GE(written.size(), 7u) << written;
      const size_t dot = written.size() - 6;
      ASSERT_EQ(written[dot], '.') << written;
      ASSERT_EQ(written.back(), '\r') << written;
      // The same checksum BSLCommand sends: the sum from the letter through the dot, modulo
      // 0xFFFF.
      uint32_t sum = 0;
      for (size_t i = 0; i <= dot; ++i)
        sum += static_cast<unsigned char>(written[i]);
      EXPECT_EQ(Hex(written.substr(dot + 1, 4)), sum % 0xFFFF) << written;
      // The frame is programmed before it is answered, so a frame whose scripted answer refuses it
      // still lands in flash.
      const Frame frame{written[0], written.substr(1, dot - 1)};
      frames.push_back(frame);
      Program(frame);
      Feed(line, answer(frame));
    }
  }

  static void Feed(FakeLine& line, const std::string& bytes) {
    if (!bytes.empty()) line.Feed(bytes);
  }
  static uint32_t Hex(const std::string& text) {
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
  }
  // Each word is stored low byte first, so 0xCC00 puts 00 at 0xFFFE and CC at 0xFFFF.
  void Store(uint32_t word) {
    flash[address_++ & 0xFFFF] = static_cast<uint8_t>(word & 0xFF);
    flash[address_++ & 0xFFFF] = static_cast<uint8_t>(word >> 8);
  }
  // '@' only moves the address, while 'V' always writes from 0xFFE0, so its 16 words fill the last
  // 32 bytes. Payloads are read four hex digits to a word, and a trailing part shorter than four
  // is skipped.
  void Program(const Frame& frame) {
    if (frame.letter == '@') address_ = Hex(frame.payload);
    if (frame.letter == 'V') address_ = 0xFFE0;
    if (frame.letter != 'W' && frame.letter != 'V') return;
    for (size_t at = 0; at + 4 <= frame.payload.size(); at += 4)
      Store(Hex(frame.payload.substr(at, 4)));
  }

  // The next flash address, carried from one 'W' frame to the next.
  uint32_t address_ = 0;
};

// One call of the host's progress callback, kept to compare against the expected sequence.
struct Report {
  uint32_t total;
  uint32_t done;
  int phase;
  char kind;
  bool operator==(const Report&) const = default;
};

class BSLOperationsTest : public ::testing::Test {
 protected:
  BSLOperationsTest() {
    // Every report is recorded; returning keepGoing_ as false stops the operation, as
    // StoppingAtTheFirstReportSendsNothing shows.
    host_.progress = [this](uint32_t total, uint32_t done, int phase, char kind) {
      reports_.push_back({total, done, phase, kind});
      return keepGoing_;
    };
  }

  // Connects, then drops the handshake's frames and reports, so a test sees only what its own
  // operation does.
  void Connect() {
    ASSERT_EQ(BSLConnect(&host_, "ttyUSB0", true, 3), 3);
    bootloader_.frames.clear();
    reports_.clear();
  }
  std::vector<Report> Reports(char kind, int phase) const {
    std::vector<Report> found;
    for (const Report& report : reports_) {
      if (report.kind == kind && report.phase == phase) found.push_back(report);
    }
    return found;
  }

  VirtualClock clock_;
  FakeLine line_{clock_};
  EngineContext context_{line_.Seams()};
  ScriptedBootloader bootloader_{line_};
  LogCapture capture_;
  VoroBSLHost host_{capture_.Log(), context_};
  std::vector<Report> reports_;
  bool keepGoing_ = true;
};

TEST_F(BSLOperationsTest, ProgramsTheBuiltInImage) {
  ASSERT_EQ(BSLConnect(&host_, "ttyUSB0", true, 3), 3);
  EXPECT_EQ(host_.bslVersion, 3);
  // The handshake is the boot string, a bare carriage return answered by '$', P answered by '#',
  // then the 'g' frame that reads the version.
  EXPECT_EQ(line_.Writes(), (std::vector<std::string>{"boot ZUPH\r", "\r", "P", "g.0095\r"}));
  EXPECT_TRUE(capture_.Has("VoroBSL", "BSLInvocation successful (1 tries)"));
  EXPECT_TRUE(capture_.Has("VoroBSL", "BSLConnect connected to device running VoroBSL version 3"));

  // Erase: the two information segments, then 512-byte segments up to the bootloader.
  ASSERT_GT(BSLEraseFlash(&host_, 0x1000, 0xF9FF), 0);
  const std::vector<Frame> erased = bootloader_.Frames('X');
  // 0x1000 and 0x1080 are the 128-byte information segments; 0x1100 to 0xF900 in 0x200 steps is
  // 117 more, 119 in all.
  ASSERT_EQ(erased.size(), 119u);
  EXPECT_EQ(erased[0].payload, "1000");
  EXPECT_EQ(erased[1].payload, "1080");
  EXPECT_EQ(erased[2].payload, "1100");
  EXPECT_EQ(erased[3].payload, "1300");
  EXPECT_EQ(erased.back().payload, "F900");
  // Phase 1 reports come at 0 and then at 8, 18 and so on up to 108; phase 2 is a single report
  // with done equal to total.
  std::vector<Report> expectedErase = {{116, 0, 1, 'X'}};
  for (uint32_t done = 8; done <= 108; done += 10)
    expectedErase.push_back({116, done, 1, 'X'});
  EXPECT_EQ(Reports('X', 1), expectedErase);
  EXPECT_EQ(Reports('X', 2), (std::vector<Report>{{116, 116, 2, 'X'}}));
  EXPECT_TRUE(capture_.Has("VoroBSL", "BSLEraseFlash successful: segment 1000 to F9FF (0 s)"));

  // Program: '@' CC00, 40 frames of 512 characters and one of 12, '@' FE00, one of 44.
  bootloader_.frames.clear();
  ASSERT_GT(BSLSendFirmware(&host_), 0);
  std::vector<std::string> shape;
  std::string sent;
  // shape records each frame as '@' with its address or 'W' with its length, and sent rebuilds the
  // image text with its '@' markers.
  for (const Frame& frame : bootloader_.frames) {
    shape.push_back(frame.letter == '@' ? "@" + frame.payload
                                        : "W" + std::to_string(frame.payload.size()));
    sent += (frame.letter == '@' ? "@" : "") + frame.payload;
  }
  std::vector<std::string> expectedShape = {"@CC00"};
  expectedShape.insert(expectedShape.end(), 40, "W512");
  expectedShape.insert(expectedShape.end(), {"W12", "@FE00", "W44"});
  EXPECT_EQ(shape, expectedShape);
  EXPECT_EQ(sent, std::string(kBuiltinFirmware.text, kBuiltinFirmware.textLength));
  const std::vector<Report> written = Reports('W', 1);
  ASSERT_EQ(written.size(), 41u);
  // The total is the image text's length, 20546: 40 × 512 + 12 + 44 data characters plus the ten
  // of @CC00 and @FE00. The last phase-1 report stands at 40 × 512 = 20480, and the next report is
  // phase 2's, at the total.
  EXPECT_EQ(written.front(), (Report{20546, 0, 1, 'W'}));
  EXPECT_EQ(written.back(), (Report{20546, 20480, 1, 'W'}));
  EXPECT_EQ(Reports('W', 2), (std::vector<Report>{{20546, 20546, 2, 'W'}}));
  EXPECT_TRUE(capture_.Has("VoroBSL", "BSLSendFirmware successful (0 s)"));

  // Vectors, then the instrument's own check of what arrived.
  ASSERT_GT(BSLSendVectors(&host_), 0);
  ASSERT_EQ(bootloader_.Frames('V').size(), 1u);
  // Sixteen words cover 0xFFE0 to 0xFFFF; the last, 0xCC00, is the address of the first '@' frame.
  EXPECT_EQ(bootloader_.Frames('V')[0].payload,
            "FFFFF3C0F3C4F3C8F3CCF3D0F3D4F3D8F3DCF3E0F3E4F3E8F3ECF3F0F3F4CC00");
  EXPECT_TRUE(capture_.Has("VoroBSL", "BSLSendVectors successful (0 ms)"));
  FirmwareIdentity identity;
  // The built-in image's identity block is found in what the bootloader stored, between 0x1100 and
  // the vector table.
  ASSERT_TRUE(FindIdentityBlock(bootloader_.flash.data(), 0x1100, 0xFFE0, &identity));
  EXPECT_EQ(identity.line, "TZ3K 2.04");
  EXPECT_EQ(bootloader_.flash[0xFFFE], 0x00);
  EXPECT_EQ(bootloader_.flash[0xFFFF], 0xCC);

  EXPECT_EQ(BSLDisconnect(&host_), 1);
  // Disconnecting closes the port.
  EXPECT_FALSE(line_.IsOpen());
}

TEST_F(BSLOperationsTest, AFullLastFrameIsNotFollowedByAnEmptyOne) {
  testing::TempDir dir;
  // Sixteen lines of 16 bytes are 256 bytes, or 512 hex characters, which is exactly one full
  // frame.
  std::string file = "@1000\n";
  for (int line = 0; line < 16; ++line)
    file += "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF\n";
  testing::WriteFileBytes(dir.File("Tz3k-1-00.txt"), file + "@FFFE\n00 10\nq\n");
  ASSERT_EQ(BSLLoadTIFile(&host_, dir.File("Tz3k-1-00.txt").c_str()), 1);
  Connect();
  ASSERT_GT(BSLSendFirmware(&host_), 0);
  // Only the @1000 address frame and one full data frame are sent; the @FFFE bytes are not among
  // the firmware frames.
  ASSERT_EQ(bootloader_.frames.size(), 2u);
  EXPECT_EQ(bootloader_.frames[0].payload, "1000");
  EXPECT_EQ(bootloader_.frames[1].payload.size(), 512u);
}

TEST_F(BSLOperationsTest, AnActiveBootloaderIsUsedAsItIs) {
  // A '?' answer to the boot string means the bootloader is already running, so neither the probe
  // nor P is sent.
  bootloader_.bootAnswer = "?\r";
  EXPECT_EQ(BSLConnect(&host_, "ttyUSB0", true, 3), 3);
  EXPECT_EQ(line_.Writes(), (std::vector<std::string>{"boot ZUPH\r", "g.0095\r"}));
  EXPECT_TRUE(capture_.Has("VoroBSL", "BSLInvocation found the VoroBSL already active"));
}

TEST_F(BSLOperationsTest, ConnectFailsAndLetsThePortGo) {
  struct Case {
    const char* what;
    std::string boot, probe, open;
    int result;
    int boots;
  };
  // Only a boot answer naming the bootloader as missing ends after one boot string; every other
  // failure sends it three times. In each case the port is closed, the host is not connected and
  // no frame is sent.
  const Case cases[] = {
      {"no bootloader", "VoroBSL MISSING\r\n", "$", "#", kNoBootloader, 1},
      {"silence", "", "$", "#", kNoBootloader, 3},
      {"refused", "ERROR\r\n", "$", "#", kBootloaderUnexpected, 3},
      {"no '$'", "OK\r\n", "?\r", "#", kNoBootloader, 3},
      {"no '#'", "OK\r\n", "$", "$", kBootloaderUnexpected, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bootloader_.boots = 0;
    bootloader_.bootAnswer = c.boot;
    bootloader_.probeAnswer = c.probe;
    bootloader_.openAnswer = c.open;
    EXPECT_EQ(BSLConnect(&host_, "ttyUSB0", true, 3), c.result);
    EXPECT_EQ(bootloader_.boots, c.boots);
    EXPECT_FALSE(host_.connected);
    EXPECT_FALSE(line_.IsOpen());
    const std::string error = std::to_string(c.result);
    EXPECT_TRUE(capture_.Has("VoroBSL", "BSLInvocation failed with error " + error));
    EXPECT_TRUE(
        capture_.Has("VoroBSL", "BSLConnect failed to connect to device (error " + error + ")"));
  }
  EXPECT_TRUE(bootloader_.frames.empty());

  EXPECT_EQ(BSLConnect(&host_, "", true, 3), kMissingArgument);
  line_.FailOpen(kPortNotFound);
  EXPECT_EQ(BSLConnect(&host_, "ttyUSB9", true, 3), kPortNotFound);
  // The open's error is both returned and logged.
  EXPECT_TRUE(capture_.Has("VoroBSL", "BSLConnect received error while opening serial port (-2)"));

  // A port that opened but would not take its settings is not kept.
  line_.FailOpen(1);
  // Open now returns 1, the success value VSOpen gives in SetUp of bsl_command_test, so only
  // applying the settings fails, and its -22 is returned.
  line_.FailConfigure(-22, ConfigureStep::kApplySettings);
  EXPECT_EQ(BSLConnect(&host_, "ttyUSB0", true, 3), -22);
  EXPECT_FALSE(line_.IsOpen());
}

// The version is taken as read: 0 is a connection like any other, a negative
// number a failure, and neither is asked for again.
TEST_F(BSLOperationsTest, ConnectTakesTheVersionAsRead) {
  struct Case {
    const char* answer;
    int result;
  };
  const Case cases[] = {{"+0+\r", 0}, {"+-5+\r", -5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    bootloader_.frames.clear();
    bootloader_.answer = [&](const Frame&) { return std::string(c.answer); };
    EXPECT_EQ(BSLConnect(&host_, "ttyUSB0", true, 3), c.result);
    EXPECT_EQ(bootloader_.Frames('g').size(), 1u);
    EXPECT_EQ(host_.bslVersion, c.result);
    EXPECT_EQ(host_.connected, c.result >= 0);
  }
  EXPECT_TRUE(capture_.Has("VoroBSL", "BSLConnect connected to device running VoroBSL version 0"));
  EXPECT_TRUE(capture_.Has("VoroBSL", "BSLConnect failed to connect to device (error -5)"));
}

// A file of vectors only gives an image without code: nothing to send.
TEST_F(BSLOperationsTest, AnImageWithoutCodeIsNotSent) {
  testing::TempDir dir;
  testing::WriteFileBytes(dir.File("Tz3k-1-00.txt"), "@FFFE\n00 10\nq\n");
  ASSERT_EQ(BSLLoadTIFile(&host_, dir.File("Tz3k-1-00.txt").c_str()), 1);
  // Reading the file succeeds; BSLSendFirmware is what refuses the empty code part, with
  // kMissingArgument, which the log shows as -10.
  ASSERT_EQ(host_.imageLength, 0u);
  Connect();
  EXPECT_EQ(BSLSendFirmware(&host_), kMissingArgument);
  EXPECT_TRUE(bootloader_.frames.empty());
  EXPECT_TRUE(reports_.empty());
  EXPECT_TRUE(capture_.Has("VoroBSL", "BSLSendFirmware failed with error -10 (0 s)"));
}

TEST_F(BSLOperationsTest, EachCommandIsRetriedUntilAccepted) {
  Connect();
  std::map<std::string, int> seen;
  bootloader_.answer = [&](const Frame& frame) {
    // A count per payload: 1080 is refused once with '-' and then accepted, while 1300 always gets
    // '?'.
    const int time = ++seen[frame.payload];
    if (frame.payload == "1080" && time == 1) return std::string("-\r");
    return std::string(frame.payload == "1300" ? "?\r" : "+\r");
  };
  EXPECT_EQ(BSLEraseFlash(&host_, 0x1000, 0x1700), kNotSupported);
  std::vector<std::string> erased;
  for (const Frame& frame : bootloader_.Frames('X'))
    erased.push_back(frame.payload);
  // 1080 is sent twice and 1300 three times before the erase gives up, so 1500 and 1700 are never
  // sent; the log shows kNotSupported as -1.
  EXPECT_EQ(erased,
            (std::vector<std::string>{"1000", "1080", "1080", "1100", "1300", "1300", "1300"}));
  EXPECT_TRUE(capture_.Has("VoroBSL", "BSLEraseFlash failed with error -1 (0 s)"));

  host_.retries = 0;
  bootloader_.frames.clear();
  // With retries at 0 not even one frame is written, and the result is kLastAttemptSilent.
  EXPECT_EQ(BSLEraseFlash(&host_, 0x1000, 0x1100), kLastAttemptSilent);
  EXPECT_TRUE(bootloader_.frames.empty());
}

TEST_F(BSLOperationsTest, ASilentBootloaderLeavesTheVectorsUnwritten) {
  Connect();
  bootloader_.answer = [](const Frame&) { return std::string(); };
  const uint32_t start = clock_.Milliseconds();
  EXPECT_EQ(BSLSendVectors(&host_), kNoAnswer);
  // The logged duration is 50 ms short of the clock's difference; three unanswered 'V' frames,
  // each waiting over a second, push it past 3000.
  const uint32_t waited = clock_.Milliseconds() - start - 50;
  EXPECT_EQ(bootloader_.Frames('V').size(), 3u);
  EXPECT_GT(waited, 3000u);
  EXPECT_TRUE(capture_.Has(
      "VoroBSL", "BSLSendVectors failed with error -21 (" + std::to_string(waited) + " ms)"));
}

TEST_F(BSLOperationsTest, StoppingAtTheFirstReportSendsNothing) {
  Connect();
  keepGoing_ = false;
  // The callback's first answer, at done 0, stops each operation before any frame. Each still ends
  // with its phase-2 report at the total, and the log shows kCancelled as -40.
  EXPECT_EQ(BSLSendFirmware(&host_), kCancelled);
  EXPECT_EQ(BSLEraseFlash(&host_, 0x1000, 0xF9FF), kCancelled);
  EXPECT_TRUE(bootloader_.frames.empty());
  EXPECT_EQ(reports_,
            (std::vector<Report>{
                {20546, 0, 1, 'W'}, {20546, 20546, 2, 'W'}, {116, 0, 1, 'X'}, {116, 116, 2, 'X'}}));
  EXPECT_TRUE(capture_.Has("VoroBSL", "BSLSendFirmware failed with error -40 (0 s)"));
  EXPECT_TRUE(capture_.Has("VoroBSL", "BSLEraseFlash failed with error -40 (0 s)"));
}

}  // namespace
}  // namespace vorobsl
