/*
 * Drives BSLCommand over a scripted fake line in virtual time. It checks the framing of each
 * command with its checksum, the arguments refused before anything is written, and how the
 * answer's first character decides the result. It also checks what a silent line, a failed write,
 * a failed wait or a failed read returns and logs. Each test goes through the host opened in
 * SetUp, or through a device of its own, and checks both the return value and the answer buffer.
 */
#include "bootloader/bsl_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bootloader/voro_bsl_host.h"
#include "host/clock.h"
#include "host/result_codes.h"
#include "host/wait.h"
#include "tests/support/fake_port.h"
#include "tests/support/log_capture.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl {
namespace {

using testing::FakeLine;
using testing::LogCapture;
using testing::VirtualClock;

class BSLCommandTest : public ::testing::Test {
 protected:
  // BSLCommand needs an open port and connected set; RefusesWhatCannotBeSent clears connected to
  // get kNoAnswer with nothing written.
  void SetUp() override {
    ASSERT_EQ(VSOpen(&host_.port, "COM5", 9600), 1);
    host_.connected = true;
  }

  // Each word goes out as four hex digits, so {0x1000} is sent as X1000; the 'V' frame below
  // passes '+' as terminator and takes a one-character answer.
  int Words(char letter, std::vector<uint32_t> words, char terminator = '\r') {
    return BSLCommand(&host_, letter, words.data(), words.size(), terminator, answer_, &elapsedMs_);
  }
  int Text(char letter, const std::string& text) {
    return BSLCommand(&host_, letter, text.data(), text.size(), '\r', answer_, &elapsedMs_);
  }

  VirtualClock clock_;
  FakeLine line_{clock_};
  EngineContext context_{line_.Seams()};
  LogCapture capture_;
  VoroBSLHost host_{capture_.Log(), context_};
  char answer_[kBslAnswerSize] = {};
  uint32_t elapsedMs_ = 0;
};

TEST_F(BSLCommandTest, FramesCarryTheirChecksum) {
  // The checksum is the byte sum from the letter through the dot: 'g' 103 + '.' 46 = 149 = 0x95.
  // The result is the answer's length, 4 here.
  line_.Expect("g.0095\r").Reply("+3+\r");
  EXPECT_EQ(
      BSLCommand(&host_, 'g', static_cast<const char*>(nullptr), 0, '\r', answer_, &elapsedMs_), 4);
  EXPECT_STREQ(answer_, "+3+\r");

  line_.Expect("X1000.0147\r").Reply("+\r");
  // 'X' 88 + '1' 49 + three '0' 144 + '.' 46 = 327 = 0x147, and the two-character answer gives 2.
  EXPECT_EQ(Words('X', {0x1000}), 2);

  // 'V' + 64 'F' + '.': 86 + 4480 + 46.
  line_.Expect("V" + std::string(64, 'F') + ".1204\r").Reply("+");
  EXPECT_EQ(Words('V', std::vector<uint32_t>(16, 0xFFFF), '+'), 1);

  // The sum is taken modulo 65535, not 65536: 87 + 512 * 255 + 46 = 130693.
  const std::string high(512, '\xFF');
  // Modulo 65536 the same sum would be 0xFE85, so this frame tells the two apart; 512 characters
  // is also the longest text accepted.
  line_.Expect("W" + high + ".FE86\r").Reply("+\r");
  EXPECT_EQ(Text('W', high), 2);
  EXPECT_TRUE(line_.ScriptDone());
}

TEST_F(BSLCommandTest, RefusesWhatCannotBeSent) {
  // The limits are 128 words and 512 characters; one past each is refused.
  EXPECT_EQ(Words('V', std::vector<uint32_t>(129, 0)), kOutOfRange);
  EXPECT_EQ(Text('W', std::string(513, '0')), kOutOfRange);
  // An empty 'W' is refused, though the empty 'g' above was sent.
  EXPECT_EQ(
      BSLCommand(&host_, 'W', static_cast<const char*>(nullptr), 0, '\r', answer_, &elapsedMs_),
      kMissingArgument);
  EXPECT_EQ(BSLCommand(&host_, 'W', "0000", 4, '\r', nullptr, &elapsedMs_), kMissingArgument);
  const uint32_t word = 0x1000;
  EXPECT_EQ(BSLCommand(&host_, 'X', &word, 1, '\r', nullptr, &elapsedMs_), kMissingArgument);
  host_.connected = false;
  EXPECT_EQ(Words('X', {0x1000}), kNoAnswer);
  // None of the refusals, not even the not-connected one, reached the line.
  EXPECT_TRUE(line_.Writes().empty());
}

TEST_F(BSLCommandTest, ClassifiesTheAnswerByItsFirstCharacter) {
  struct Case {
    const char* answer;
    int wordResult;
    int textResult;
  };
  // An answer opening with none of '+', '-' or '?' gives 1 for a word command but kNotSupported
  // for a text one; the raw answer is copied out in every case.
  const Case cases[] = {
      {"+OK\r", 4, 4},
      {"-\r", kNotSupported, kNotSupported},
      {"?\r", kNotSupported, kNotSupported},
      {"A\r", 1, kNotSupported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    line_.ExpectAnyWrite().Reply(c.answer);
    EXPECT_EQ(Words('X', {0x1100}), c.wordResult);
    line_.ExpectAnyWrite().Reply(c.answer);
    EXPECT_EQ(Text('@', "1100"), c.textResult);
    EXPECT_STREQ(answer_, c.answer);
  }
}

TEST_F(BSLCommandTest, ASilentBootloaderIsNoAnswerAfterASecond) {
  line_.ExpectAnyWrite();
  // Only the write is scripted, so the answer wait runs out in virtual time, between one and 1.3
  // seconds, and leaves the buffer empty.
  EXPECT_EQ(Words('X', {0x1000}), kNoAnswer);
  EXPECT_STREQ(answer_, "");
  EXPECT_GT(elapsedMs_, 1000u);
  EXPECT_LT(elapsedMs_, 1300u);
}

TEST_F(BSLCommandTest, AFailedWriteOrWaitIsNoAnswerAndLogged) {
  line_.ExpectAnyWrite().FailWrite(-5);
  EXPECT_EQ(Words('X', {0x1000}), kNoAnswer);
  EXPECT_TRUE(capture_.Has("VoroBSL", "BSLCommand got unexpected response (-5) from VCommWrite"));

  // The reply is queued, yet the failed read is logged from the wait step and still maps to
  // kNoAnswer.
  line_.ExpectAnyWrite().Reply("+\r").FailRead(-5);
  EXPECT_EQ(Words('X', {0x1000}), kNoAnswer);
  EXPECT_TRUE(capture_.Has("VoroBSL", "BSLCommand got unexpected response (-5) from VCommWait"));
}

// Answers "ab" at once; once the answer wait is over, reading fails.
class BreakingDevice final : public PortDevice {
 public:
  explicit BreakingDevice(HostClock& clock) : clock_(clock) {}
  int Open(const char*) override { return 1; }
  int Configure(uint32_t, ConfigureStep*) override { return 1; }
  int Read(uint8_t* destination, size_t) override {
    if (!answered_) {
      answered_ = true;
      std::memcpy(destination, "ab", 2);
      return 2;
    }
    // Reads fail with -5 only once more than 1050 ms have passed since the write; before that,
    // each empty read waits 100 ms of the clock.
    if (clock_.Milliseconds() - writtenAt_ > 1050) return -5;
    HostWait(clock_, 100);
    return 0;
  }
  int Write(const uint8_t*, size_t count) override {
    writtenAt_ = clock_.Milliseconds();
    return static_cast<int>(count);
  }
  void Purge() override {}
  int Close() override { return 1; }
  PortId Id() const override { return 9; }

 private:
  HostClock& clock_;
  bool answered_ = false;
  uint32_t writtenAt_ = 0;
};

TEST_F(BSLCommandTest, AReadFailingAfterPartOfAnAnswerGivesItsError) {
  // The context's clock is the fixture's, and each port it opens is a fresh BreakingDevice.
  EngineContext breaking({&clock_, [this] { return std::make_unique<BreakingDevice>(clock_); }});
  VoroBSLHost host(capture_.Log(), breaking);
  ASSERT_EQ(VSOpen(&host.port, "COM5", 9600), 1);
  host.connected = true;
  const uint32_t address = 0x1000;
  // A read failing after part of an answer returns the device's own error rather than kNoAnswer,
  // and the partial answer is kept.
  EXPECT_EQ(BSLCommand(&host, 'X', &address, 1, '\r', answer_, &elapsedMs_), -5);
  EXPECT_STREQ(answer_, "ab");
  EXPECT_TRUE(capture_.Has("VoroBSL", "BSLCommand got unexpected response (-5) from VCommRead"));
}

}  // namespace
}  // namespace vorobsl
