/*
 * Checks MSRadioCommand, which reads or writes a logger's radio version, channel and sub-channel.
 * Current firmware uses "get"/"set" with "-rver", "-rch" and "-rsch". An older Tz3 is reached
 * through "term" and the AT dialog of Rq7Config. The bits argument selects the values and, on
 * return, holds those done. channel_, subChannel_ and version_ from the fixture are the values
 * read into or written from.
 */
#include "protocol/logger/radio_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "host/result_codes.h"
#include "tests/protocol/logger/radio_fixture.h"

namespace vorobsl {
namespace {

constexpr uint32_t kAllRadioBits = kSettingRadioBits;

class RadioCommandsTest : public RadioTest {
 protected:
  // A current Tz30 whose capabilities include the radio commands.
  void SetUp() override {
    OpenPort();
    Identified(kLoggerTz30, 113, 0x3FBF7);
  }
  int Radio(int mode, uint32_t* bits) {
    return MSRadioCommand(&link_, &channel_, &subChannel_, version_, mode, bits);
  }
};

// The version stays text with its case kept. The channel is decimal, and the sub-channel is hex:
// BEEF is logged as 48879.
TEST_F(RadioCommandsTest, ReadsVersionChannelAndSubChannel) {
  line_.Expect("get -rver\r").Reply("\rOK\r1a2B\r>");
  line_.Expect("get -rch\r").Reply("\rOK\r3\r>");
  line_.Expect("get -rsch\r").Reply("\rOK\rBEEF\r>");
  uint32_t bits = kAllRadioBits;
  EXPECT_EQ(Radio(kReadFromLogger, &bits), 1);
  EXPECT_EQ(bits, kAllRadioBits);
  EXPECT_STREQ(version_, "1a2B");
  EXPECT_EQ(channel_, 3);
  EXPECT_EQ(subChannel_, 0xBEEF);
  EXPECT_TRUE(Logged("MSRadioCommand found rver 1a2B (0 ms)"));
  EXPECT_TRUE(Logged("MSRadioCommand found rch 3 (0 ms)"));
  EXPECT_TRUE(Logged("MSRadioCommand found rsch 48879 (0 ms)"));
}

// "No Radio" and a version of 0000 both mean no radio. The call stops before the channel queries,
// empties version_ and clears the bits.
TEST_F(RadioCommandsTest, NoRadioEndsBeforeTheChannels) {
  const char* replies[] = {"\rNo Radio\r>", "\rOK\r0000\r>"};
  for (const char* reply : replies) {
    SCOPED_TRACE(reply);
    line_.Expect("get -rver\r").Reply(reply);
    uint32_t bits = kAllRadioBits;
    EXPECT_EQ(Radio(kReadFromLogger, &bits), kNoRadio);
    EXPECT_EQ(bits, 0u);
    EXPECT_TRUE(line_.ScriptDone());
  }
  EXPECT_STREQ(version_, "");
  EXPECT_TRUE(Logged("MSRadioCommand couldn't find a radio (0 ms)"));
  EXPECT_TRUE(Logged("MSRadioCommand could not find rver (0 ms)"));
}

// A five-character version and a channel of 7 are both asked again, and the second answers are
// kept.
TEST_F(RadioCommandsTest, OddValuesAreAskedAgain) {
  line_.Expect("get -rver\r").Reply("\rOK\r12345\r>");
  line_.Expect("get -rver\r").Reply("\rOK\r12AB\r>");
  line_.Expect("get -rch\r").Reply("\rOK\r7\r>");
  line_.Expect("get -rch\r").Reply("\rOK\r6\r>");
  uint32_t bits = kSettingRadioVersion | kSettingRadioChannel;
  EXPECT_EQ(Radio(kReadFromLogger, &bits), 1);
  EXPECT_EQ(bits, kSettingRadioVersion | kSettingRadioChannel);
  EXPECT_EQ(channel_, 6);
  EXPECT_TRUE(line_.ScriptDone());
}

TEST_F(RadioCommandsTest, SomeDoneSomeFailedIsPartlyDone) {
  line_.Expect("get -rver\r").Reply("\rOK\r12AB\r>");
  // Nine ERROR answers use up every retry for the channel. The version read still stands, so the
  // call is partly done. The log names the channel's bit as 1024.
  for (int i = 0; i < 9; ++i)
    line_.Expect("get -rch\r").Reply("\rERROR\r>");
  uint32_t bits = kSettingRadioVersion | kSettingRadioChannel;
  EXPECT_EQ(Radio(kReadFromLogger, &bits), kPartlyDone);
  EXPECT_EQ(bits, kSettingRadioVersion);
  EXPECT_TRUE(capture_.Contains("MSRadioCommand could not find rch ("));
  EXPECT_TRUE(capture_.Contains("MSRadioCommand failed with error -35 setting 1024 ("));
  EXPECT_TRUE(line_.ScriptDone());
}

TEST_F(RadioCommandsTest, EmptyAnswersMeanNothingToFind) {
  for (int i = 0; i < 3; ++i)
    line_.Expect("get -rver\r").Reply("\r\r>");
  uint32_t bits = kSettingRadioVersion;
  // Three empty answers return 0, not an error: no radio was found, and no bits stay set.
  EXPECT_EQ(Radio(kReadFromLogger, &bits), 0);
  EXPECT_EQ(bits, 0u);
  EXPECT_TRUE(capture_.Contains("MSRadioCommand couldn't find a radio ("));
}

TEST_F(RadioCommandsTest, SetsChannelsInUpperCaseHexAndRetries) {
  channel_ = 3;
  subChannel_ = 0xbeef;
  // The sub-channel is sent in upper-case hex whatever its case in memory. Three ERROR answers are
  // retried, and the fourth OK succeeds. The version bit is dropped because a write does not set
  // the version.
  line_.Expect("set -rch 3\r").Reply("\rOK\r\rOK\r>");
  for (int i = 0; i < 3; ++i)
    line_.Expect("set -rsch BEEF\r").Reply("\rERROR\r>");
  line_.Expect("set -rsch BEEF\r").Reply("\rOK\r>");
  uint32_t bits = kAllRadioBits;
  EXPECT_EQ(Radio(kWriteToLogger, &bits), 1);
  EXPECT_EQ(bits, kSettingRadioChannel | kSettingRadioSubChannel);
  EXPECT_TRUE(Logged("MSRadioCommand set rch to 3 (0 ms)"));
  EXPECT_TRUE(Logged("MSRadioCommand set rsch to 48879 (0 ms)"));
  EXPECT_TRUE(line_.ScriptDone());
}

// No answer said "OK" and none was an error: the channel was not set, and
// the restore must hear so.
TEST_F(RadioCommandsTest, ASettingNeverConfirmedIsNotDone) {
  channel_ = 3;
  for (int i = 0; i < 3; ++i)
    line_.Expect("set -rch 3\r").Reply("\r>");
  uint32_t bits = kSettingRadioChannel;
  EXPECT_EQ(Radio(kWriteToLogger, &bits), kNotUnderstood);
  EXPECT_EQ(bits, 0u);
  EXPECT_TRUE(capture_.Contains("MSRadioCommand failed with error -30 setting 1024 ("));
  EXPECT_TRUE(line_.ScriptDone());
}

// Each refusal happens before any byte is written: no radio capability gives kNotSupported, older
// firmware that is not a Tz3 gives kNoAnswer, and a null bits pointer gives kMissingArgument.
TEST_F(RadioCommandsTest, RefusalsWithoutTraffic) {
  uint32_t bits = kAllRadioBits;
  Identified(kLoggerTz3k, 204, 0x70BE);
  EXPECT_EQ(Radio(kReadFromLogger, &bits), kNotSupported);
  EXPECT_EQ(bits, 0u);
  bits = kAllRadioBits;
  Identified(kLoggerTz30, 100, 0x3FBF7, false);  // older firmware, but no Tz3
  EXPECT_EQ(Radio(kReadFromLogger, &bits), kNoAnswer);
  EXPECT_EQ(Radio(kReadFromLogger, nullptr), kMissingArgument);
  EXPECT_TRUE(line_.Writes().empty());
}

TEST_F(RadioCommandsTest, AnOlderTz3IsConfiguredThroughItsPassThrough) {
  Identified(kLoggerTz3, 120, 0x331C, false);
  // "term" opens the pass-through with no answer awaited, and the closing "term" is answered by
  // the logger's prompt. The lower-case "beef" from ATDT is still read as hex 0xBEEF.
  line_.Expect("term\r");
  line_.Expect("+++").Reply("OK\r");
  line_.Expect("ATHP\r").Reply("3\r");
  line_.Expect("ATDT\r").Reply("beef\r");
  line_.Expect("ATVR\r").Reply("10A7\r");
  line_.Expect("ATCN\r").Reply("OK\r");
  line_.Expect("term\r").Reply("\r>");
  uint32_t bits = kAllRadioBits;
  EXPECT_EQ(Radio(kReadFromLogger, &bits), 1);
  EXPECT_EQ(bits, kAllRadioBits);
  EXPECT_EQ(channel_, 3);
  EXPECT_EQ(subChannel_, 0xBEEF);
  EXPECT_STREQ(version_, "10A7");
  EXPECT_TRUE(Logged("Rq7Config found rch 3 (0 ms)"));
  EXPECT_TRUE(Logged("Rq7Config found rsch 48879 (0 ms)"));
  EXPECT_TRUE(Logged("Rq7Config found rver 10A7 (0 ms)"));
  EXPECT_TRUE(line_.ScriptDone());
}

TEST_F(RadioCommandsTest, TraitRadioStateReadsTheTraits) {
  // -1 while the traits are not known, then 0 or 1 depending on the radio trait.
  link_.settings.traits = 0;
  EXPECT_EQ(TraitRadioState(&link_), -1);
  link_.settings.traits = kTraitsKnown;
  EXPECT_EQ(TraitRadioState(&link_), 0);
  link_.settings.traits = kTraitsKnown | kTraitRadio;
  EXPECT_EQ(TraitRadioState(&link_), 1);
}

}  // namespace
}  // namespace vorobsl
