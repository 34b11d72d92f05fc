// VPCheckFirmware, VPEraseData, VPCheckBattery and VPSetTime.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/result_codes.h"
#include "protocol/instrument/voro_protocol.h"
#include "tests/protocol/instrument/protocol_fixture.h"
#include "tests/support/scoped_time_zone.h"

namespace vorobsl {
namespace {

using InstrumentChecksTest = ProtocolTest;

TEST_F(InstrumentChecksTest, FirmwareCheck) {
  struct Case {
    uint8_t postInit;
    const char* answer;  // null: silence
    int expected;
    const char* message;
  };
  // postInit chooses "post -init" over "post". An answer holding "Code Good!" counts as good even
  // when "Code Corrupt!" follows it, "Code Corrupt!" alone gives kNotSupported, and any other text
  // gives kNotUnderstood.
  const Case cases[] = {
      {0, "\rCode Good!\r>", 1, "VPCheckFirmware: Device reports good firmware code!"},
      {1, "\rCode Good! Code Corrupt!\r>", 1,
       "VPCheckFirmware: Device reports good firmware code!"},
      {0, "\rCode Corrupt!\r>", kNotSupported,
       "VPCheckFirmware: Device reports corrupt firmware code!"},
      {0, "\rbusy\r>", kNotUnderstood, "VPCheckFirmware can't determine firmware code status"},
      {1, nullptr, kNoAnswer, "VPCheckFirmware can't determine firmware code status (error -21)"},
  };
  // One connection serves all cases, each one running its own command through it.
  Connect("TZ3K 2.04");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer != nullptr ? c.answer : "silence");
    const char* command = c.postInit ? "post -init\r" : "post\r";
    line_.Expect(command);
    if (c.answer != nullptr) {
      line_.Reply(c.answer);
    } else {
      // Silence means no Reply: the same command is expected three times in all before kNoAnswer,
      // logged as error -21.
      line_.Expect(command).Expect(command);
    }
    EXPECT_EQ(protocol_.VPCheckFirmware(c.postInit), c.expected);
    EXPECT_TRUE(line_.ScriptDone());
    EXPECT_TRUE(Logged(c.message));
  }
}

TEST_F(InstrumentChecksTest, DataEraseOnBenchInstruments) {
  struct Case {
    const char* answer;  // null: silence
    int expected;
    const char* message;
  };
  // The TC model erases after a "yes" confirmation. "OK" is success, "DataFlash FAIL" has its own
  // code, and other text gives kNotUnderstood. After three unanswered tries the logged duration is
  // no longer 0 ms, so that message is matched only up to its "(".
  const Case cases[] = {
      {"\rOK\r>", 1, "VPEraseData erased device data (0 ms)"},
      {"\rDataFlash FAIL\r>", kDataFlashFail,
       "VPEraseData failed due to a broken DataFlash (0 ms)"},
      {"\rdone\r>", kNotUnderstood, "VPEraseData failed with error -30 (0 ms)"},
      {nullptr, kNoAnswer, "VPEraseData failed with error -21 ("},  // three attempts' time
  };
  Connect("TC 1.00");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    line_.Expect("yes\r");
    if (c.answer != nullptr) {
      line_.Reply(c.answer);
    } else {
      line_.Expect("yes\r").Expect("yes\r");
    }
    EXPECT_EQ(protocol_.VPEraseData(), c.expected);
    EXPECT_TRUE(line_.ScriptDone());
    // capture_.Contains matches a substring, which the silence case needs because its duration is
    // not fixed.
    EXPECT_TRUE(capture_.Contains(c.message));
  }
}

TEST_F(InstrumentChecksTest, TheHygrometersHaveNoDataToErase) {
  for (const char* identification : {"HYGRL 1.18", "HM3 3.51"}) {
    SCOPED_TRACE(identification);
    Connect(identification);
    // Counting writes before and after shows that the refusal sends nothing; the model table gives
    // both hygrometers no erase step.
    const size_t written = line_.Writes().size();
    EXPECT_EQ(protocol_.VPEraseData(), kUnsupportedKind);
    EXPECT_EQ(line_.Writes().size(), written);
  }
}

TEST_F(InstrumentChecksTest, LoggersEraseTheirDataAfterTheIdentityCheck) {
  Connect("TZ30 1.13");
  std::strcpy(protocol_.link->settings.deviceName, "FIELD42");  // as restored
  // The TZ30 is asked its name with "get -i" before the "yes"; here the answer matches the name
  // held in settings.
  Play({{"get -i\r", "\rFIELD42\r>"}, {"yes\r", "\rOK\r>"}});
  EXPECT_EQ(protocol_.VPEraseData(), 1);
  EXPECT_TRUE(line_.ScriptDone());
}

TEST_F(InstrumentChecksTest, Battery) {
  Connect("TZ3K 2.04");
  int32_t percent = 55;
  line_.Expect("get -batt\r").Reply("\r85%\r>");
  // The "85%" answer is parsed into the out-parameter.
  EXPECT_EQ(protocol_.VPCheckBattery(&percent), 1);
  EXPECT_EQ(percent, 85);
  EXPECT_TRUE(Logged("VPCheckBattery: 85% battery (0 ms)"));

  line_.Expect("get -batt\r").Reply("\rLOW\r>");
  // An answer without a number leaves the earlier value, 85, in place.
  EXPECT_EQ(protocol_.VPCheckBattery(&percent), kNotUnderstood);
  EXPECT_EQ(percent, 85);
  EXPECT_TRUE(Logged("VPCheckBattery failed to parse battery power (0 ms)"));

  line_.Expect("get -batt\r").Reply("\rERROR\r>");
  line_.Expect("get -batt\r").Reply("\rERROR\r>");
  line_.Expect("get -batt\r").Reply("\rERROR\r>");
  // Three ERROR answers, one per try, give kErrorAnswer and set the percentage to -1.
  EXPECT_EQ(protocol_.VPCheckBattery(&percent), kErrorAnswer);
  EXPECT_EQ(percent, -1);

  // A null out-parameter is refused with kMissingArgument.
  EXPECT_EQ(protocol_.VPCheckBattery(nullptr), kMissingArgument);
  EXPECT_TRUE(line_.ScriptDone());
}

TEST_F(InstrumentChecksTest, TheIsothermVxCountsLocalSecondsFrom2000) {
  testing::ScopedTimeZone zone("EST5");  // local time is UTC - 5 h
  Connect("ISVX 1.00");
  // 2000-01-01 00:00:10 local time.
  clock_.SetCalendarTime(946684800 + 5 * 3600 + 10);
  line_.Expect("set -sec 10\r").Reply("\rOK\r>");
  EXPECT_EQ(protocol_.VPSetTime(), 5);  // the transaction's result
  EXPECT_TRUE(Logged("VPSetTime set the time to: 10"));

  clock_.SetCalendarTime(946684800 + 5 * 3600 + 20);
  line_.Expect("set -sec 20\r").Reply("\rhuh\r>");
  // "huh" is not understood and is logged as error -30, yet the call returns 6, one more than the
  // call before, not an error code.
  EXPECT_EQ(protocol_.VPSetTime(), 6);
  EXPECT_TRUE(Logged("VPSetTime got error -30 (0 ms)"));

  clock_.SetCalendarTime(-1);
  // A calendar time of -1 is taken as a failed clock read, and the call returns kNotUnderstood.
  EXPECT_EQ(protocol_.VPSetTime(), kNotUnderstood);
  EXPECT_TRUE(capture_.Contains("VPSetTime failed to get system time with error"));
  EXPECT_TRUE(line_.ScriptDone());
}

TEST_F(InstrumentChecksTest, LoggersSetTheirClockWithDateAndTime) {
  // UTC0 makes local time equal to UTC, so the calendar seconds map directly to the clock fields
  // sent.
  testing::ScopedTimeZone zone("UTC0");
  Connect("TZ3K 2.04");
  clock_.SetCalendarTime(946684800 + 3 * 86400 + 3600 + 2 * 60 + 3);  // 2000-01-04 01:02:03
  // The time goes before the date, both without leading zeros: 01:02:03 becomes "1:2:3" and
  // 2000-01-04 becomes "2000-1-4".
  Play({{"set -t 1:2:3\r", "\rOK\r>"}, {"set -d 2000-1-4\r", "\rOK\r>"}});
  EXPECT_EQ(protocol_.VPSetTime(), 1);
  EXPECT_TRUE(line_.ScriptDone());
}

TEST_F(InstrumentChecksTest, NoClockIsSetWhereTheModelSaysNot) {
  Connect("VS 1.09");
  const size_t written = line_.Writes().size();
  // The VS has no clock step in the model table, so the call returns kUnsupportedKind and writes
  // nothing.
  EXPECT_EQ(protocol_.VPSetTime(), kUnsupportedKind);
  EXPECT_EQ(line_.Writes().size(), written);
}

}  // namespace
}  // namespace vorobsl
