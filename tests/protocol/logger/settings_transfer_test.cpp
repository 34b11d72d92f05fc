/*
 * Tests DeviceSettings, which reads or writes the settings named by a selection mask between a
 * logger and a LoggerSettings record, and returns in the same mask what it actually moved. Each
 * test connects a fake line through the fixture and scripts the commands the transfer must send,
 * with the answers to give. It then checks the return code, the mask, the record, and that the
 * script was used up. The cases cover the three logger kinds, a link not yet identified, traits
 * that rule out the radio, echoed commands, silent loggers that are reconnected, and older loggers
 * read through a listing.
 */
#include "protocol/logger/settings_transfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/result_codes.h"
#include "protocol/logger/connection.h"
#include "tests/protocol/logger/link_fixture.h"

namespace vorobsl {
namespace {

// The selections the settings file saves for each logger.
constexpr uint32_t kTz30Selection = 0x0E001E7F;
constexpr uint32_t kTz3kSelection = 0x08000077;
constexpr uint32_t kRelaymasterSelection = 0x08000D07;

using Script = std::vector<std::pair<std::string, std::string>>;  // command, answer

// Adds helpers for scripting the fake line and counting what was written, plus a record shared by
// the read tests.
class SettingsTransferTest : public LinkTest {
 protected:
  // Connected and identified, as after the protocol layer's connect.
  void Connect(const std::string& identification) {
    // Runs the real connect against a scripted version answer, so the link's model follows the
    // identification given; the ASSERT stops the test if the connect does not return 1.
    ConnectParams params{};
    params.portName = "COM3";
    params.kind = kLinkSerial;
    line_.Expect("get -ver\r").Reply("\r" + identification + "\r>");
    ASSERT_EQ(ConnectDevice(&link_, &params), 1);
  }
  // Queues each command with its answer; the script's order is the order in which the transfer is
  // expected to send them.
  void Play(const Script& script) {
    for (const auto& [command, answer] : script)
      line_.Expect(command).Reply(answer);
  }
  // Answers from a table; commands it does not hold get silence.
  void Answer(std::map<std::string, std::string> answers) {
    // Unlike Play, answers a command any number of times and in any order, so a test can watch
    // repeated tries without scripting each one.
    line_.OnWrite(
        [answers = std::move(answers)](const std::string& written, testing::FakeLine& line) {
          const auto found = answers.find(written);
          if (found != answers.end()) line.Feed(found->second);
        });
  }
  // Counts exact matches among everything written to the line, including the connect's own
  // commands.
  int Count(const std::string& command) const {
    int count = 0;
    for (const std::string& written : line_.Writes())
      count += written == command ? 1 : 0;
    return count;
  }

  // Shared by all cases of a test, so the read test resets it before each read.
  LoggerSettings record_{};
};

// Every answer a Tz30 read asks for, in sending order; the radio commands answer with an OK line
// before the value. In each ADC line the last number is the sum of the ten before it, e.g.
// 10+1+20+2+30+3+40+4+50+5 = 165.
const Script kTz30Reads = {
    {"get -i\r", "\rFIELD42\r>"},
    {"get -sn\r", "\rSN-30-0042\r>"},
    {"get -w\r", "\r600\r>"},
    {"get -padc\r", "\r50\r>"},
    {"get -ports\r", "\r1 2 3 4 5\r>"},
    {"get -trait\r", "\r254\r>"},
    {"get -r\r", "\r2\r>"},
    {"get -rver\r", "\rOK\r10A7\r>"},
    {"get -rch\r", "\rOK\r3\r>"},
    {"get -rsch\r", "\rOK\r1F\r>"},
    {"get -build\r", "\rB2024-11 r7\r>"},
    {"get -adc30\r", "\r10 1 20 2 30 3 40 4 50 5 165\r>"},
    {"get -adc15\r", "\r11 1 21 2 31 3 41 4 51 5 170\r>"},
};

TEST_F(SettingsTransferTest, ReadsEachLoggersSelection) {
  // obtained is the mask expected back: less than selection when a logger lacks a command, more
  // when the transfer adds what it learns on the way.
  struct Case {
    const char* identification;
    uint32_t selection;
    Script script;
    int result;
    uint32_t obtained;
  };
  const Case cases[] = {
      {"TZ30 1.13", kTz30Selection, kTz30Reads, 1, kTz30Selection},
      // The Tz3k has no build number command: everything else is read.
      {"TZ3K 2.04",
       kTz3kSelection,
       {{"get -i\r", "\rFIELD42\r>"},
        {"get -sn\r", "\rSN-3K-0001\r>"},
        {"get -w\r", "\r60\r>"},
        {"get -padc\r", "\r10\r>"},
        {"get -ports\r", "\r1 1 1 1 1\r>"}},
       kPartlyDone,
       0x77},
      // The Relaymaster's traits are fixed, so its radio is asked directly.
      {"VS 1.09",
       kRelaymasterSelection,
       {{"get -i\r", "\rRELAY1\r>"},
        {"get -sn\r", "\rVS-0009\r>"},
        {"get -rch\r", "\rOK\r2\r>"},
        {"get -rsch\r", "\rOK\rABCD\r>"},
        {"get -data\r", "\r17\r>"},
        {"get -build\r", "\rB2023-05\r>"}},
       1,
       kRelaymasterSelection | kSettingTraits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identification);
    // Connecting again with each identification changes the link's model, which decides which
    // commands the read sends.
    Connect(c.identification);
    Play(c.script);
    // A fresh record per case keeps an earlier logger's values from passing for this one's.
    record_ = LoggerSettings{};
    uint32_t mask = c.selection;
    EXPECT_EQ(DeviceSettings(&link_, &record_, &mask, kReadFromLogger), c.result);
    EXPECT_EQ(mask, c.obtained);
    EXPECT_EQ(record_.validMask, c.obtained);
    // The connect's identification string is copied whole into the record.
    EXPECT_STREQ(record_.versionText, c.identification);
    EXPECT_TRUE(line_.ScriptDone());
  }
  // What the last read brought, in the caller's record.
  EXPECT_STREQ(record_.deviceName, "RELAY1");
  // The sub-channel answer is taken as hexadecimal: ABCD becomes 0xABCD.
  EXPECT_EQ(record_.radioSubChannel, 0xABCD);
  EXPECT_EQ(record_.dataParameter, 17);
  EXPECT_EQ(record_.traits, 0x4001);
}

// Writes one saved record back to each logger kind: every write begins with the name and serial
// number, then sends only the commands that kind takes, and the mask comes back holding what was
// written.
TEST_F(SettingsTransferTest, WritesEachLoggersSettingsBack) {
  LoggerSettings saved{};
  std::strcpy(saved.deviceName, "FIELD42");
  std::strcpy(saved.serialNumber, "SN-0042");
  std::strcpy(saved.buildInfo, "B7");
  saved.measureInterval = 600;
  saved.padcHz = 50;
  const uint8_t ports[5] = {1, 2, 3, 4, 5};
  std::memcpy(saved.ports, ports, 5);
  saved.radioMode = 2;
  saved.radioChannel = 3;
  saved.radioSubChannel = 0x1F;
  saved.dataParameter = 17;
  // The ADC arrays go out interleaved, first then second value, so these give 10 1 20 2 ... 50 5
  // followed by their sum, 165.
  const uint8_t first[5] = {10, 20, 30, 40, 50};
  const uint8_t second[5] = {1, 2, 3, 4, 5};
  std::memcpy(saved.adc30First, first, 5);
  std::memcpy(saved.adc30Second, second, 5);
  std::memcpy(saved.adc15First, first, 5);
  std::memcpy(saved.adc15Second, second, 5);

  const Script name = {{"set -i FIELD42\r", "\rOK\r>"}, {"set -sn SN-0042\r", "\rOK\r>"}};
  // Shared by the Tz30 and Relaymaster scripts; the Tz3k write sends no build command.
  const std::pair<std::string, std::string> build = {"set -build B7\r", "\rOK\r>"};
  struct Case {
    const char* identification;
    uint32_t mask;
    Script script;
    uint32_t written;
  };
  Case cases[] = {
      {"TZ30 1.13",
       kTz30Selection,
       {{"set -w 600\r", "\rOK\r>"},
        {"set -padc 50\r", "\rOK\r>"},
        {"set -ports 1 2 3 4 5\r", "\rOK\r>"},
        {"set -r 2\r", "\rOK\r>"},
        {"set -rch 3\r", "\rOK\r>"},
        {"set -rsch 1F\r", "\rOK\r>"},
        build,
        {"set -adc30 10 1 20 2 30 3 40 4 50 5 165\r", "\rOK\r>"},
        {"set -adc15 10 1 20 2 30 3 40 4 50 5 165\r", "\rOK\r>"}},
       0x0E000E73},
      {"TZ3K 2.04",
       0x77,
       {{"set -w 600\r", "\rOK\r>"},
        {"set -padc 50\r", "\rOK\r>"},
        {"set -ports 1 2 3 4 5\r", "\rOK\r>"}},
       0x73},
      {"VS 1.09",
       kRelaymasterSelection,
       {{"set -rch 3\r", "\rOK\r>"},
        {"set -rsch 1F\r", "\rOK\r>"},
        {"set -data 17\r", "\rOK\r>"},
        build},
       0x08000D03},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.identification);
    Connect(c.identification);
    // The name and serial number commands lead every kind's script, so they are put in front here
    // instead of being repeated in each case.
    c.script.insert(c.script.begin(), name.begin(), name.end());
    Play(c.script);
    // What was saved from this logger comes back with its identification.
    LoggerSettings record = saved;
    // Capabilities and model come from the link just connected, not from the saved record.
    record.capabilities = link_.settings.capabilities;
    record.newFirmware = 1;
    record.model = link_.settings.model;
    uint32_t mask = c.mask;
    EXPECT_EQ(DeviceSettings(&link_, &record, &mask, kWriteToLogger), 1);
    // The written mask is compared with a per-kind value, not with the request.
    EXPECT_EQ(mask, c.written);
    EXPECT_TRUE(line_.ScriptDone());
  }
}

// With nothing selected, the transfer sends no command, still marks identity as obtained and fills
// the model name and capabilities from the link. A null record or a direction value of 2 is
// refused.
TEST_F(SettingsTransferTest, AnEmptyRequestOnAnIdentifiedLinkJustCopiesTheSettings) {
  Connect("TZ3K 2.04");
  uint32_t mask = 0;
  EXPECT_EQ(DeviceSettings(&link_, &record_, &mask, kReadFromLogger), 1);
  EXPECT_EQ(mask, kSettingIdentity);
  EXPECT_STREQ(record_.modelName, "Tz3k");
  EXPECT_EQ(record_.capabilities, 0x70BEu);
  EXPECT_EQ(line_.Writes().size(), 1u);  // the connect's own "get -ver"

  EXPECT_EQ(DeviceSettings(&link_, nullptr, &mask, kReadFromLogger), kMissingArgument);
  EXPECT_EQ(DeviceSettings(&link_, &record_, &mask, 2), kOutOfRange);
}

TEST_F(SettingsTransferTest, AnUnidentifiedLinkIsIdentifiedFirst) {
  // Only the port is opened, so the transfer itself must send the version command before the name;
  // the identity bit in the result comes from that step.
  OpenPort();
  link_.params.kind = kLinkSerial;
  line_.Expect("get -ver\r").Reply("\rTZ3K 2.04\r>");
  line_.Expect("get -i\r").Reply("\rFIELD42\r>");
  uint32_t mask = kSettingName;
  EXPECT_EQ(DeviceSettings(&link_, &record_, &mask, kReadFromLogger), 1);
  EXPECT_EQ(mask, kSettingName | kSettingIdentity);
  // The version number is built from the identification: 2.04 becomes 204.
  EXPECT_EQ(record_.version, 204);
}

// A traits answer of 255 is enough for the transfer to skip the radio channel command, so the read
// returns partly done with only identity and traits obtained.
TEST_F(SettingsTransferTest, TheRadioIsNotAskedWhenTheTraitsSayThereIsNone) {
  Connect("TZ30 1.13");
  line_.Expect("get -trait\r").Reply("\r255\r>");
  uint32_t mask = kSettingRadioChannel;
  EXPECT_EQ(DeviceSettings(&link_, &record_, &mask, kReadFromLogger), kPartlyDone);
  EXPECT_EQ(mask, kSettingIdentity | kSettingTraits);
  EXPECT_EQ(record_.traits, 0x4000);
  EXPECT_TRUE(line_.ScriptDone());
}

// An answer that repeats the command ends the whole transfer with kEchoedCommand; the serial
// number and wake commands are never sent.
TEST_F(SettingsTransferTest, AnEchoStopsTheTransfer) {
  Connect("TZ3K 2.04");
  line_.Expect("get -i\r").Reply("get -i\r\r>");
  uint32_t mask = kSettingName | kSettingSerialNumber | kSettingWake;
  EXPECT_EQ(DeviceSettings(&link_, &record_, &mask, kReadFromLogger), kEchoedCommand);
  EXPECT_EQ(mask, kSettingIdentity);
  EXPECT_TRUE(line_.ScriptDone());
}

// Three silent serial number commands lead to a reconnect, which is logged; the same command is
// then sent again and the read goes on to wake.
TEST_F(SettingsTransferTest, ALoggerThatStopsAnsweringIsReconnectedAndAskedAgain) {
  Connect("TZ3K 2.04");
  line_.Expect("get -i\r").Reply("\rFIELD42\r>");
  for (int i = 0; i < 3; ++i)
    line_.Expect("get -sn\r");
  line_.Expect("get -ver\r").Reply("\rTZ3K 2.04\r>");
  line_.Expect("get -sn\r").Reply("\rSN-0042\r>");
  line_.Expect("get -w\r").Reply("\r60\r>");
  uint32_t mask = kSettingName | kSettingSerialNumber | kSettingWake;
  EXPECT_EQ(DeviceSettings(&link_, &record_, &mask, kReadFromLogger), 1);
  EXPECT_EQ(mask, kSettingName | kSettingSerialNumber | kSettingWake | kSettingIdentity);
  EXPECT_STREQ(record_.serialNumber, "SN-0042");
  EXPECT_TRUE(capture_.Has("******", "DeviceSettings re-connected to device"));
  EXPECT_TRUE(line_.ScriptDone());
}

TEST_F(SettingsTransferTest, ReconnectingWithoutProgressEndsAfterTries) {
  Connect("TZ3K 2.04");
  // Only the version and name commands are answered, so every serial number command stays silent
  // however often it is sent.
  Answer({{"get -ver\r", "\rTZ3K 2.04\r>"}, {"get -i\r", "\rFIELD42\r>"}});
  uint32_t mask = kSettingName | kSettingSerialNumber;
  EXPECT_EQ(DeviceSettings(&link_, &record_, &mask, kReadFromLogger), kNoAnswer);
  EXPECT_EQ(mask, kSettingName | kSettingIdentity);
  EXPECT_EQ(Count("get -ver\r"), 1 + 3);  // the connect, then one login per reconnect
  // Four rounds of three silent tries: one round before the first reconnect and one after each of
  // the three reconnects, 4 × 3 = 12, before the read gives up with kNoAnswer.
  EXPECT_EQ(Count("get -sn\r"), 4 * 3);
}

// When the reconnect's own version commands also go unanswered, the transfer stops with kNoAnswer,
// and not even the name, its first command, counts as obtained.
TEST_F(SettingsTransferTest, ALoggerThatIsGoneEndsTheTransfer) {
  Connect("TZ3K 2.04");
  for (int i = 0; i < 3; ++i)
    line_.Expect("get -i\r");
  for (int i = 0; i < 3; ++i)
    line_.Expect("get -ver\r");
  uint32_t mask = kSettingName | kSettingSerialNumber;
  EXPECT_EQ(DeviceSettings(&link_, &record_, &mask, kReadFromLogger), kNoAnswer);
  EXPECT_EQ(mask, kSettingIdentity);
  EXPECT_TRUE(line_.ScriptDone());
}

// The connect still succeeds when the version command is answered with ERROR. The read then takes
// the name, version, radio mode and wake from one show listing, and the rate from hertz.
TEST_F(SettingsTransferTest, AnOlderTz3IsReadThroughItsListing) {
  ConnectParams params{};
  params.portName = "COM3";
  params.kind = kLinkSerial;
  for (int i = 0; i < 3; ++i)
    line_.Expect("get -ver\r").Reply("\rERROR\r>");
  ASSERT_EQ(ConnectDevice(&link_, &params), 1);

  line_.Expect("show\r").Reply("\rID: BARN7\rVersion: 1.70\rRadio: 2\rWake: 60\rResets: 4\r>");
  line_.Expect("hertz\r").Reply("\r50\r>");
  uint32_t mask = kSettingName | kSettingSerialNumber | kSettingWake | kSettingPadc;
  EXPECT_EQ(DeviceSettings(&link_, &record_, &mask, kReadFromLogger), 1);
  // The mask holds what the listing and hertz gave, including the unrequested radio mode, and
  // lacks the serial number the listing does not contain, yet the read returns 1.
  EXPECT_EQ(mask,
            kSettingName | kSettingIdentity | kSettingWake | kSettingRadioMode | kSettingPadc);
  EXPECT_STREQ(record_.deviceName, "BARN7");
  EXPECT_TRUE(line_.ScriptDone());

  // Below 1.10 the transfer refuses the logger.
  link_.settings.version = 0;
  line_.Expect("show\r").Reply("\rID: OLD\rVersion: 1.05\r>");
  mask = kSettingName;
  EXPECT_EQ(DeviceSettings(&link_, &record_, &mask, kReadFromLogger), kUnsupportedKind);
  EXPECT_TRUE(Logged("DeviceSettings: old VaultKeep model 007 not supported"));
}

}  // namespace
}  // namespace vorobsl
