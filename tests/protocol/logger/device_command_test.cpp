/*
 * Tests DeviceCommand, which writes one command to an open logger link, waits for a prompt
 * character, copies the answer into a caller buffer and retries after errors or silence. The
 * fixture opens the port in SetUp and keeps a 32 byte answer buffer. Send resets the size to the
 * full buffer before each call, because DeviceCommand writes the copied byte count back through
 * it. ConfigureLink's range checks and defaults, and the state a new Solum_Protocol starts in, are
 * tested at the end.
 */
#include "protocol/logger/device_command.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/result_codes.h"
#include "log/voro_log.h"
#include "tests/protocol/logger/link_fixture.h"

namespace vorobsl {
namespace {

class DeviceCommandTest : public LinkTest {
 protected:
  void SetUp() override { OpenPort(); }

  // The size is in and out: the capacity going in, the bytes copied coming out, so it must be
  // reset before every call.
  int Send(const char* command, uint32_t timeoutMs = 500) {
    size_ = sizeof answer_;
    return DeviceCommand(&link_, command, '>', timeoutMs, answer_, &size_, &elapsed_);
  }

  char answer_[32] = {};
  size_t size_ = 0;
  uint32_t elapsed_ = 0;
};

TEST_F(DeviceCommandTest, CopiesTheAnswerAndCountsItsBytes) {
  line_.Expect("get -w\r").Reply("\r12\r>");
  // The result is the answer's length: 5 for CR, '1', '2', CR and '>'.
  EXPECT_EQ(Send("get -w\r"), 5);
  EXPECT_STREQ(answer_, "\r12\r>");
  EXPECT_EQ(size_, 5u);
  EXPECT_TRUE(line_.ScriptDone());
}

TEST_F(DeviceCommandTest, RetriesErrorsAndSilenceAndKeepsTheLastAttemptsResult) {
  struct Case {
    const char* name;
    std::vector<std::optional<std::string>> replies;  // one per attempt; nullopt is silence
    int result;
  };
  // ERROR, question and Unsupported answers are retried, and so is silence, and the last attempt
  // decides the result: silence after Unsupported gives kLastAttemptSilent, while an error after
  // silence gives kErrorAnswer. An echoed command stops at once, after a single attempt.
  const Case cases[] = {
      {"error every time", {"\rERROR\r>", "\rERROR\r>", "\rERROR\r>"}, kErrorAnswer},
      {"a question mark, then the value", {"\rwhat?\r>", "\r12\r>"}, 5},
      {"unsupported, then silence",
       {"\rUnsupported\r>", std::nullopt, std::nullopt},
       kLastAttemptSilent},
      {"silence, then an error", {std::nullopt, std::nullopt, "\rERROR\r>"}, kErrorAnswer},
      {"silence every time", {std::nullopt, std::nullopt, std::nullopt}, kNoAnswer},
      {"an echo stops at once", {"get -w\r\r12\r>"}, kEchoedCommand},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& reply : c.replies) {
      line_.Expect("get -w\r");
      if (reply) line_.Reply(*reply);
    }
    std::strcpy(answer_, "stale");
    EXPECT_EQ(Send("get -w\r"), c.result);
    EXPECT_TRUE(line_.ScriptDone());
    // On any negative result the buffer is emptied and the size set to zero, so the stale text
    // never survives.
    if (c.result < 0) {
      EXPECT_STREQ(answer_, "");
      EXPECT_EQ(size_, 0u);
    }
  }
  EXPECT_TRUE(
      Logged("DeviceCommand is hearing echoed commands -- device is broken? Relay active?"));
}

TEST_F(DeviceCommandTest, SilenceCostsThreeWaitsAndPauses) {
  for (int i = 0; i < 3; ++i)
    line_.Expect("get -ver\r");
  clock_.RecordSleeps();
  EXPECT_EQ(Send("get -ver\r"), kNoAnswer);
  // Three attempts each wait out the 500 ms timeout and then pause 50 ms, so at least 1650 ms
  // pass.
  EXPECT_GE(elapsed_, 3u * (500 + 50));
  int pauses = 0;
  for (uint32_t ms : clock_.Sleeps())
    pauses += ms == 50 ? 1 : 0;
  EXPECT_EQ(pauses, 3);
}

TEST_F(DeviceCommandTest, ABarePromptIsAnEmptyAnswerButTheCopyIsKept) {
  line_.Expect("get -sn\r").Reply("\r\r>");
  // A reply of only line ends and the prompt returns kPromptOnly, yet its three bytes are still
  // copied.
  EXPECT_EQ(Send("get -sn\r"), kPromptOnly);
  EXPECT_STREQ(answer_, "\r\r>");
  EXPECT_EQ(size_, 3u);
  EXPECT_TRUE(Logged("DeviceCommand: device returned empty answer"));
}

TEST_F(DeviceCommandTest, ALongAnswerIsCutToTheCallersBuffer) {
  const std::string forty = "\r" + std::string(38, 'x') + ">";
  line_.Expect("get -x\r").Reply(forty);
  // The 40 byte answer is counted in full but copied only up to 31 bytes, which leaves room for
  // the terminator in the 32 byte buffer. The log reports 40 minus 31, 9 extra bytes.
  EXPECT_EQ(Send("get -x\r"), 40);
  EXPECT_EQ(std::string(answer_), forty.substr(0, 31));
  EXPECT_EQ(size_, 31u);
  EXPECT_TRUE(Logged("DeviceCommand got 9 more bytes than expected (get -x\r)"));
}

TEST_F(DeviceCommandTest, AnAnswerFillingTheWholeBufferStaysTerminated) {
  line_.Expect("dump\r").Reply(std::string(3000, 'y') + ">");
  char big[4096];
  size_t size = sizeof big;
  // The wait gathers 2047 bytes, the read takes one more from the port.
  EXPECT_EQ(DeviceCommand(&link_, "dump\r", '>', 500, big, &size, nullptr), 2048);
  EXPECT_EQ(size, 2048u);
  // After 2048 bytes are copied into the 4096 byte buffer, the byte after them must be zero.
  EXPECT_EQ(big[2048], '\0');
}

// A write or read failure ends the transaction at once with its own code, and the log names the
// call that raised it.
TEST_F(DeviceCommandTest, SerialFailuresEndTheTransactionWithTheirCode) {
  line_.Expect("get -w\r").FailWrite(-5);
  EXPECT_EQ(Send("get -w\r"), -5);
  EXPECT_TRUE(Logged("DeviceCommand got unexpected response (-5) from VCommWrite"));

  line_.Expect("get -w\r").FailRead(kPortClosed);
  EXPECT_EQ(Send("get -w\r"), kPortClosed);
  EXPECT_TRUE(Logged("DeviceCommand got unexpected response (-21) from VCommWait"));
  EXPECT_TRUE(line_.ScriptDone());
}

TEST_F(DeviceCommandTest, ExtraWaitIsAddedToEveryWait) {
  LinkConfig config{};
  config.extraWaitMs = 1000;
  // A third argument of 1 stores the caller's block in the link, while 0 reads the current values
  // back into it.
  ASSERT_EQ(ConfigureLink(&link_, &config, 1), 1);
  // The reply takes 1200 ms, longer than the 500 ms timeout; the added 1000 ms lets it arrive in
  // time.
  line_.Expect("get -w\r").Reply("\r12\r>", 1200);
  EXPECT_EQ(Send("get -w\r"), 5);
}

TEST_F(DeviceCommandTest, WorksWithoutACallerBuffer) {
  line_.Expect("set -w 5\r").Reply("\rOK\r>");
  EXPECT_EQ(DeviceCommand(&link_, "set -w 5\r", '>', 1000, nullptr, nullptr, nullptr), 5);
}

// Try counts above 12, trace modes outside 0 to 3 and extra waits above 30000 are refused, and the
// link keeps its defaults of 3 tries and no extra wait.
TEST(ConfigureLinkTest, RefusesOutOfRangeValuesAndLeavesTheLinkAlone) {
  struct Case {
    const char* name;
    LinkConfig config;
  };
  const Case cases[] = {
      {"serial tries", {0, 13, 0, 0, 0, 0}},  {"radio tries", {0, 3, 13, 0, 0, 0}},
      {"trace mode", {0, 3, 5, 0, 4, 0}},     {"negative trace mode", {0, 3, 5, 0, -1, 0}},
      {"extra wait", {0, 3, 5, 0, 0, 30001}},
  };
  EngineContext context;
  Solum_Protocol link(SilentLog(), context);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinkConfig config = c.config;
    EXPECT_EQ(ConfigureLink(&link, &config, 1), kOutOfRange);
    EXPECT_EQ(link.config.serialTries, 3u);
    EXPECT_EQ(link.config.extraWaitMs, 0u);
    EXPECT_EQ(link.tries, 3u);
  }
}

// Zero try counts are replaced by 3 serial and 5 radio and written back into the caller's block. A
// later nonzero serial count becomes the link's active tries.
TEST(ConfigureLinkTest, ZeroTriesBecomeTheDefaultsInTheCallersBlockToo) {
  EngineContext context;
  Solum_Protocol link(SilentLog(), context);
  LinkConfig config{0, 0, 0, 0, 3, 30000};
  ASSERT_EQ(ConfigureLink(&link, &config, 1), 1);
  EXPECT_EQ(config.serialTries, 3u);
  EXPECT_EQ(config.radioTries, 5u);
  EXPECT_EQ(link.config.extraWaitMs, 30000u);

  config = {0, 12, 7, 0, 0, 0};
  ASSERT_EQ(ConfigureLink(&link, &config, 1), 1);
  EXPECT_EQ(link.tries, 12u);
  LinkConfig out{};
  ASSERT_EQ(ConfigureLink(&link, &out, 0), 1);
  EXPECT_EQ(out.serialTries, 12u);
  EXPECT_EQ(out.radioTries, 7u);
}

// A new record reports status 1, owns a read buffer, has an empty answer and a closed port, is not
// connected and has the default try counts.
TEST(SolumProtocolTest, StartsClosedWithItsOwnBuffers) {
  EngineContext context;
  Solum_Protocol link(SilentLog(), context);
  EXPECT_EQ(link.status, 1);
  EXPECT_NE(link.readBuffer, nullptr);
  EXPECT_EQ(link.answerBuffer[0], '\0');
  EXPECT_EQ(link.params.kind, kLinkNotConnected);
  EXPECT_FALSE(VSIsOpen(&link));
  EXPECT_EQ(link.config.serialTries, 3u);
  EXPECT_EQ(link.config.radioTries, 5u);
}

}  // namespace
}  // namespace vorobsl
