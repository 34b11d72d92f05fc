/*
 * Tests DeviceTime, which sets a logger's clock from the host's local time with two commands, time
 * and then date, and hands back the seconds it used. The fixture fixes the calendar clock and the
 * time zone so that the sent values are known, opens the port and marks the link as an identified
 * TZ3K.
 */
#include "protocol/logger/device_time.h"

#include <gtest/gtest.h>

#include <string>

#include "host/result_codes.h"
#include "tests/protocol/logger/link_fixture.h"
#include "tests/support/scoped_time_zone.h"

namespace vorobsl {
namespace {

// 2026-03-04 15:06:07 UTC, which is 10:06:07 at UTC-5.
constexpr std::time_t kNow = 1772636767;

class DeviceTimeTest : public LinkTest {
 protected:
  void SetUp() override {
    clock_.SetCalendarTime(kNow);
    OpenPort();
    Identified(kLoggerTz3k, 204, 0x70BE);
  }

  testing::ScopedTimeZone zone_{"EST5"};
};

TEST_F(DeviceTimeTest, SetsTimeAndDateFromTheLocalClock) {
  // Fields are sent without zero padding, 10:6:7 and 2026-3-4, while the log pads the time.
  line_.Expect("set -t 10:6:7\r").Reply("\rOK\r>");
  line_.Expect("set -d 2026-3-4\r").Reply("\rOK\r>");
  int32_t seconds = 0;
  EXPECT_EQ(DeviceTime(&link_, &seconds, 1), 1);
  // The seconds are kNow moved back by the zone's five hours, less 946684800.
  EXPECT_EQ(seconds, kNow - 5 * 3600 - 946684800);
  EXPECT_TRUE(Logged("DeviceTime set device time to 10:06:07 (0 ms)"));
  EXPECT_TRUE(Logged("DeviceTime set device date to 2026-3-4 (0 ms)"));
}

TEST_F(DeviceTimeTest, TheDateDecidesTheOutcome) {
  struct Case {
    bool newFirmware;
    const char* timeReply;
    const char* dateReply;
    int result;
  };
  // Only the date reply settles the result: an ERROR on the time, tried three times, still ends in
  // success once the date gives OK. A bare prompt is accepted from old firmware but not from new,
  // and a reply with no prompt is never accepted.
  const Case cases[] = {
      {false, "\r>", ">", 1},
      {true, "\rERROR\r>", "\rOK\r>", 1},
      {true, "\rOK\r>", "\r>", kNotUnderstood},
      {false, "\r>", "done", kNotUnderstood},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.timeReply) + " / " + c.dateReply);
    link_.settings.newFirmware = c.newFirmware ? 1 : 0;
    line_.Expect("set -t 10:6:7\r").Reply(c.timeReply);
    if (std::string(c.timeReply).find("ERROR") != std::string::npos) {
      line_.Expect("set -t 10:6:7\r").Reply(c.timeReply);
      line_.Expect("set -t 10:6:7\r").Reply(c.timeReply);
    }
    line_.Expect("set -d 2026-3-4\r").Reply(c.dateReply);
    int32_t seconds = 0;
    EXPECT_EQ(DeviceTime(&link_, &seconds, 1), c.result);
    EXPECT_TRUE(line_.ScriptDone());
  }
  EXPECT_TRUE(capture_.Contains("DeviceTime failed with error -30 ("));
}

TEST_F(DeviceTimeTest, WithoutTheClockCapabilityNothingIsSent) {
  // Relaymaster's capabilities lack the clock, so nothing is sent, the result is kNotSupported and
  // seconds becomes -1. Calling again with seconds preset to 5 returns kOutOfRange, also without
  // writing.
  Identified(kLoggerRelaymaster, 109, 0x24183);
  int32_t seconds = 0;
  EXPECT_EQ(DeviceTime(&link_, &seconds, 1), kNotSupported);
  EXPECT_EQ(seconds, -1);
  seconds = 5;
  EXPECT_EQ(DeviceTime(&link_, &seconds, 1), kOutOfRange);
  EXPECT_TRUE(line_.Writes().empty());
}

}  // namespace
}  // namespace vorobsl
