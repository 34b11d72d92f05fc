/*
 * Checks Rq7Config, which talks to an older Tz3's radio module in AT command mode. "+++" enters
 * the mode, ATHP carries the channel, ATDT the sub-channel in hex and ATVR the version; on a
 * write, ATWR saves and ATCN leaves. The bits argument names the settings asked for on entry and
 * holds those actually done on return.
 */
#include "protocol/logger/radio_at_mode.h"

#include <gtest/gtest.h>

#include "host/result_codes.h"
#include "tests/protocol/logger/radio_fixture.h"

namespace vorobsl {
namespace {

// An older Tz3 whose logger already passes bytes through to its module.
class RadioAtModeTest : public RadioTest {
 protected:
  void SetUp() override {
    OpenPort();
    // Older firmware at version 120, as VerCommand and the listing would leave an older Tz3.
    Identified(kLoggerTz3, 120, 0x331C, false);
  }
  int At(int mode, uint32_t* bits) {
    return Rq7Config(&link_, &channel_, &subChannel_, version_, mode, bits);
  }
};

// A write that asks for nothing still enters the mode, saves and leaves, and succeeds with no bits
// set.
TEST_F(RadioAtModeTest, AtModeWritesAndAlwaysSaves) {
  line_.Expect("+++").Reply("OK\r");
  line_.Expect("ATWR\r").Reply("OK\r");
  line_.Expect("ATCN\r").Reply("OK\r");
  uint32_t bits = 0;
  EXPECT_EQ(At(kWriteToLogger, &bits), 1);
  EXPECT_EQ(bits, 0u);
  EXPECT_TRUE(Logged("Rq7Config saved configuration (0 ms)"));
  EXPECT_TRUE(line_.ScriptDone());

  channel_ = 5;
  subChannel_ = 0x1F;
  line_.Expect("+++").Reply("OK\r");
  line_.Expect("ATHP5\r").Reply("OK\r");
  line_.Expect("ATDT1F\r").Reply("NO\r");
  line_.Expect("ATWR\r").Reply("OK\r");
  line_.Expect("ATCN\r").Reply("OK\r");
  bits = kSettingRadioBits;
  // The channel goes as decimal and the sub-channel as upper-case hex without padding, so 0x1F
  // becomes "1F". The refused sub-channel gives kPartlyDone, and only the channel bit stays set.
  EXPECT_EQ(At(kWriteToLogger, &bits), kPartlyDone);
  EXPECT_EQ(bits, kSettingRadioChannel);
  EXPECT_TRUE(Logged("Rq7Config set rch to 5 (0 ms)"));
  EXPECT_TRUE(capture_.Contains("Rq7Config failed with error -35 and 2 ("));
  EXPECT_TRUE(line_.ScriptDone());
}

// The module refused the channel but stored its configuration: nothing was
// set, whatever "ATWR" answered.
TEST_F(RadioAtModeTest, AChannelRefusedIsNotDoneBySaving) {
  channel_ = 5;
  line_.Expect("+++").Reply("OK\r");
  line_.Expect("ATHP5\r").Reply("NO\r");
  line_.Expect("ATWR\r").Reply("OK\r");
  line_.Expect("ATCN\r").Reply("OK\r");
  uint32_t bits = kSettingRadioChannel;
  // Saving afterwards does not count as setting the channel: the result is kNotUnderstood with
  // error -30 and bit mask 1, and no bits stay set.
  EXPECT_EQ(At(kWriteToLogger, &bits), kNotUnderstood);
  EXPECT_TRUE(Logged("Rq7Config saved configuration (0 ms)"));
  EXPECT_TRUE(capture_.Contains("Rq7Config failed with error -30 and 1 ("));
  EXPECT_EQ(bits, 0u);
  EXPECT_TRUE(line_.ScriptDone());
}

TEST_F(RadioAtModeTest, AtModeThatCannotBeEnteredOrLeft) {
  line_.Expect("+++").Reply("NO\r");
  uint32_t bits = kSettingRadioBits;
  // A refused "+++" ends at once with kNoRadioTraits and clears the bits. No other command is
  // sent.
  EXPECT_EQ(At(kReadFromLogger, &bits), kNoRadioTraits);
  EXPECT_EQ(bits, 0u);
  EXPECT_TRUE(capture_.Contains("Rq7Config failed to get into AT command mode: -23 ("));

  line_.Expect("+++").Reply("OK\r");
  line_.Expect("ATVR\r").Reply("10A7\r");
  line_.Expect("ATCN\r").Reply("NO\r");
  bits = kSettingRadioVersion;
  // The version is read, but the refused ATCN turns the call into kNotSupported, logged as -1.
  EXPECT_EQ(At(kReadFromLogger, &bits), kNotSupported);
  EXPECT_TRUE(capture_.Contains("Rq7Config failed to get out of AT command mode: -1 ("));
  EXPECT_TRUE(line_.ScriptDone());
}

}  // namespace
}  // namespace vorobsl
