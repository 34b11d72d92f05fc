/*
 * Drives Voro_protocol's connect and disconnect against a scripted fake serial line from the
 * shared protocol fixture, checking the result codes, the log lines and the state left on the
 * protocol object. Each script lists the commands the line expects and the replies it gives, where
 * a command with no reply is silence, and ScriptDone confirms every expected command was written.
 * The table tests build a fresh line, context, log capture and protocol for each case, so no
 * case's state leaks into the next. The model named in the version reply decides whether a login
 * follows the connect and a logout precedes the close.
 */
#include "protocol/instrument/voro_protocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/result_codes.h"
#include "tests/protocol/instrument/protocol_fixture.h"

namespace vorobsl {
namespace {

using VoroProtocolTest = ProtocolTest;
using Strings = std::vector<std::string>;

// Settings held before the connect, with only the name bit marked valid, must survive it:
// identification fills the model and version fields but leaves the name, the mask and haveSettings
// as they were.
TEST_F(VoroProtocolTest, ConnectIdentifiesTheInstrumentAndKeepsWhatWasSaved) {
  std::strcpy(protocol_.settings.deviceName, "FIELD42");
  protocol_.settings.validMask = kSettingName;
  protocol_.haveSettings = 1;
  // The version reply is framed by carriage returns and ends with the '>' prompt; the text
  // between, "TZ3K 2.04", is kept as versionText and read as version 204.
  line_.Expect("get -ver\r").Reply("\rTZ3K 2.04\r>");
  InstrumentModel model{};
  EXPECT_EQ(protocol_.VPConnect("COM3", 2, 3, &model), 1);
  EXPECT_EQ(line_.OpenedName(), "COM3");
  // Identification is done at 9600 baud, whatever the line was set to before.
  EXPECT_EQ(line_.LastConfiguredBaud(), 9600u);
  EXPECT_TRUE(line_.ScriptDone());

  EXPECT_EQ(model.modelIndex, kModelTz3k);
  EXPECT_STREQ(model.modelName, "Tz3k");
  EXPECT_EQ(model.version, 204u);
  EXPECT_EQ(protocol_.kind, kModelTz3k);
  EXPECT_EQ(protocol_.model.restartDelayMs, 1000u);
  EXPECT_EQ(protocol_.settings.model, kLoggerTz3k);
  EXPECT_STREQ(protocol_.settings.versionText, "TZ3K 2.04");
  EXPECT_EQ(protocol_.settings.version, 204);
  EXPECT_EQ(protocol_.settings.capabilities, 0x70BEu);  // the new firmware's, for a restore
  EXPECT_EQ(protocol_.settings.newFirmware, 1);
  EXPECT_STREQ(protocol_.settings.deviceName, "FIELD42");
  EXPECT_EQ(protocol_.settings.validMask, kSettingName);
  EXPECT_EQ(protocol_.haveSettings, 1);
  EXPECT_TRUE(Logged("VPConnect successfully connected to device"));

  // TZ3K needs no logout, so nothing more is scripted before the port is closed.
  EXPECT_EQ(protocol_.VPDisconnect(), 1);
  EXPECT_FALSE(line_.IsOpen());
}

// Every argument check returns before the port is touched, so Opens stays at zero after all four
// calls.
TEST_F(VoroProtocolTest, ConnectRefusesMissingOrUnusableArgumentsBeforeOpeningAnything) {
  InstrumentModel model{};
  EXPECT_EQ(protocol_.VPConnect(nullptr, 2, 3, &model), kMissingArgument);
  EXPECT_EQ(protocol_.VPConnect("", 2, 3, &model), kMissingArgument);
  EXPECT_EQ(protocol_.VPConnect("COM3", 2, 3, nullptr), kMissingArgument);
  // 13 in the third argument is refused as out of range while configuring, before any port is
  // opened.
  EXPECT_EQ(protocol_.VPConnect("COM3", 2, 13, &model), kOutOfRange);
  EXPECT_TRUE(Logged("VPConnect received error -11 trying to configure Solum_Prototcol"));
  EXPECT_EQ(line_.Opens(), 0);
}

// Whatever the first failure is (the version text, a bootloader character or the port itself), the
// result carries it, success is never logged and kind stays kModelUnknown.
TEST_F(VoroProtocolTest, ConnectDecidesOnTheFirstFailure) {
  struct Case {
    const char* name;
    std::function<void(testing::FakeLine&)> script;
    int expected;
    const char* message;
  };
  // identifies builds a script that answers the version query once with the given text, framed
  // like a real logger's reply.
  const auto identifies = [](const char* line) {
    return [line](testing::FakeLine& fake) {
      fake.Expect("get -ver\r").Reply(std::string("\r") + line + "\r>");
    };
  };
  // An unknown model shares kFirmwareTooOld with old firmware; only the log line tells them apart.
  const Case cases[] = {
      {"firmware too old", identifies("TZ30 1.02"), kFirmwareTooOld,
       "VPConnect this firmware version is not supported"},
      // Too old to be logged in to, although the model needs the login.
      {"too old for the login", identifies("HM3 3.50"), kFirmwareTooOld,
       "VPConnect this firmware version is not supported"},
      {"unknown model", identifies("XYZ 1.00"), kFirmwareTooOld,
       "VPConnect this device must not be supported"},
      {"bootloader active", [](testing::FakeLine& fake) { fake.Expect("get -ver\r").Reply("+"); },
       kBootloaderActive, "VPConnect found the VoroBSL listening (-80)"},
      {"bootloader waiting", [](testing::FakeLine& fake) { fake.Expect("get -ver\r").Reply("$"); },
       kBootloaderWaiting, "VPConnect found the VoroBSL listening (-81)"},
      {"nothing listening",
       [](testing::FakeLine& fake) {
         // Three unanswered version queries use up the attempts before kNotListening is returned.
         for (int i = 0; i < 3; ++i)
           fake.Expect("get -ver\r");
       },
       kNotListening, "VPConnect couldn't connect."},
      {"no such port", [](testing::FakeLine& fake) { fake.FailOpen(kPortNotFound); }, kPortNotFound,
       "VPConnect received error -2 trying to connect to device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeLine line(clock_);
    EngineContext context(line.Seams());
    testing::LogCapture capture;
    Voro_protocol protocol(capture.Log(), context);
    c.script(line);
    InstrumentModel model{};
    EXPECT_EQ(protocol.VPConnect("COM3", 2, 3, &model), c.expected);
    EXPECT_TRUE(line.ScriptDone());
    EXPECT_TRUE(capture.Has(kProtocolModule, c.message));
    EXPECT_FALSE(capture.Has(kProtocolModule, "VPConnect successfully connected to device"));
    EXPECT_EQ(protocol.kind, kModelUnknown);
  }
}

// A hygrometer model sends the service login straight after identification, and the login's answer
// settles what VPConnect returns.
TEST_F(VoroProtocolTest, TheServiceLoginDecidesTheResult) {
  struct Case {
    const char* name;
    const char* answer;  // null: silence
    int expected;
  };
  const Case cases[] = {
      {"accepted", "\rOK\r>", 1},
      {"answered without OK", "\rHELLO\r>", 8},  // the answer's length: still connected
      {"not answered", nullptr, kLoginRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeLine line(clock_);
    EngineContext context(line.Seams());
    testing::LogCapture capture;
    Voro_protocol protocol(capture.Log(), context);
    line.Expect("get -ver\r").Reply("\rHYGRL 1.18\r>");
    line.Expect("login *4827\r");
    if (c.answer != nullptr) {
      line.Reply(c.answer);
    } else {
      // For silence, two more login writes make three unanswered attempts before kLoginRefused.
      line.Expect("login *4827\r").Expect("login *4827\r");
    }
    InstrumentModel model{};
    EXPECT_EQ(protocol.VPConnect("COM3", 2, 3, &model), c.expected);
    EXPECT_TRUE(line.ScriptDone());
    // kind is set by identification, so it stays recorded even when the login fails.
    EXPECT_EQ(protocol.kind, kModelHygrometerL);
    // Written whatever the login gave; the caller looks at the result.
    EXPECT_TRUE(capture.Has(kProtocolModule, "VPConnect successfully connected to device"));
  }
}

// The hygrometer model sends logout before closing. The TZ3K model writes nothing more, which the
// unchanged write count shows.
TEST_F(VoroProtocolTest, DisconnectLogsOutOnlyWhereTheModelLoggedIn) {
  Connect("HYGRL 1.18");
  line_.Expect("logout\r").Reply("\rBYE\r>");
  EXPECT_EQ(protocol_.VPDisconnect(), 1);
  EXPECT_TRUE(line_.ScriptDone());
  EXPECT_FALSE(line_.IsOpen());

  Connect("TZ3K 2.04");
  const size_t written = line_.Writes().size();
  EXPECT_EQ(protocol_.VPDisconnect(), 1);
  EXPECT_EQ(line_.Writes().size(), written);
  EXPECT_FALSE(line_.IsOpen());
}

}  // namespace
}  // namespace vorobsl
