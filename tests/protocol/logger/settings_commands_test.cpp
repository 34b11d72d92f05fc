/*
 * Checks the settings commands that each move one value between the link and the logger. Every
 * command takes the link, a pointer to the value and a mode: kReadFromLogger parses the answer
 * into the value, and kWriteToLogger formats the value and sends it. A capability bit gates each
 * number command and the build command. Tables of cases run one test body over several commands
 * with the same script. SetUp identifies a current Tz30 with every capability bit set, and helpers
 * switch to an older Tz3 where a test needs it.
 */
#include "protocol/logger/settings_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/result_codes.h"
#include "protocol/logger/device_name.h"
#include "tests/protocol/logger/link_fixture.h"

namespace vorobsl {
namespace {

// Every capability bit is set, so a test only has to clear the one bit it is about.
constexpr uint32_t kEverything = 0xFFFFFFFF;

class SettingsCommandsTest : public LinkTest {
 protected:
  void SetUp() override {
    OpenPort();
    Identified(kLoggerTz30, 113, kEverything);
  }
  // 170 is at or above 165, so older firmware can read PADC here unless a test lowers the version.
  void OlderFirmware(int version = 170) { Identified(kLoggerTz3, version, kEverything, false); }

  LoggerSettings& settings() { return link_.settings; }
};

// The commands that move one number.
struct NumberCase {
  const char* command;
  uint32_t capability;
  // Runs the command on the settings field it serves, so the other members can read and set that
  // same field.
  int (*run)(Solum_Protocol*, int mode);  // on the field the command serves
  // Widened to int64_t so that unsigned and signed fields compare with 12 alike.
  int64_t (*value)(const LoggerSettings&);
  void (*setValue)(LoggerSettings*, int32_t);
  const char* get;
  const char* set42;
  // Whether, under older firmware, a bare prompt confirms a write of this command.
  bool promptConfirmsOlderFirmware;
  const char* found12;
  const char* set42Line;
  const char* missing;
};

const NumberCase kNumberCases[] = {
    {"WakeCommand", kCapWake,
     [](Solum_Protocol* l, int mode) { return WakeCommand(l, &l->settings.measureInterval, mode); },
     [](const LoggerSettings& s) -> int64_t { return s.measureInterval; },
     [](LoggerSettings* s, int32_t v) { s->measureInterval = static_cast<uint32_t>(v); },
     "get -w\r", "set -w 42\r", true, "WakeCommand found device measurement interval 12 (0 ms)",
     "WakeCommand set device measurment interval to 42 (0 ms)",
     "WakeCommand could not find device measurement interval (0 ms)"},
    {"PADCCommand", kCapWake,
     [](Solum_Protocol* l, int mode) { return PADCCommand(l, &l->settings.padcHz, mode); },
     [](const LoggerSettings& s) -> int64_t { return s.padcHz; },
     [](LoggerSettings* s, int32_t v) { s->padcHz = v; }, "get -padc\r", "set -padc 42\r", true,
     "PADCCommand found device PADC 12 Hz (0 ms)", "PADCCommand set device PADC 42 Hz (0 ms)",
     "PADCCommand could not find device PADC value (0 ms)"},
    {"DataParameterCommand", kCapDataAndBuild,
     [](Solum_Protocol* l, int mode) {
       return DataParameterCommand(l, &l->settings.dataParameter, mode);
     },
     [](const LoggerSettings& s) -> int64_t { return s.dataParameter; },
     [](LoggerSettings* s, int32_t v) { s->dataParameter = v; }, "get -data\r", "set -data 42\r",
     false, "DataParameterCommand found data parameter 12 (0 ms)",
     "DataParameterCommand set data parameter to 42 (0 ms)",
     "DataParameterCommand could not find device data parameter (0 ms)"},
    {"RmodeCommand", kCapRadioMode,
     [](Solum_Protocol* l, int mode) { return RmodeCommand(l, &l->settings.radioMode, mode); },
     [](const LoggerSettings& s) -> int64_t { return s.radioMode; },
     [](LoggerSettings* s, int32_t v) { s->radioMode = static_cast<uint32_t>(v); }, "get -r\r",
     "set -r 42\r", true, "RmodeCommand found rmode 12 (0 ms)",
     "RmodeCommand set rmode to 42 (0 ms)", "RmodeCommand could not find device rmode (0 ms)"},
};

TEST_F(SettingsCommandsTest, NumberCommandsShareOneShape) {
  for (const NumberCase& c : kNumberCases) {
    SCOPED_TRACE(c.command);
    const std::string failed = std::string(c.command) + " failed with error ";

    // Without the capability: nothing sent, nothing logged.
    Identified(kLoggerTz30, 113, kEverything & ~c.capability);
    // The log text is saved so the next lines can prove a refusal adds nothing to it.
    const std::string before = capture_.Text();
    EXPECT_EQ(c.run(&link_, kReadFromLogger), kNotSupported);
    EXPECT_EQ(c.run(&link_, kWriteToLogger), kNotSupported);
    EXPECT_EQ(capture_.Text(), before);

    Identified(kLoggerTz30, 113, kEverything);
    line_.Expect(c.get).Reply("\r12\r>");
    EXPECT_EQ(c.run(&link_, kReadFromLogger), 1);
    EXPECT_EQ(c.value(settings()), 12);
    EXPECT_TRUE(Logged(c.found12));

    line_.Expect(c.get).Reply("\rnone\r>");
    // An answer without a number fails with -30 and leaves the 12 read before in place.
    EXPECT_EQ(c.run(&link_, kReadFromLogger), kNotUnderstood);
    EXPECT_EQ(c.value(settings()), 12);
    EXPECT_TRUE(Logged(c.missing));
    EXPECT_TRUE(Logged(failed + "-30 (0 ms)"));

    c.setValue(&settings(), 42);
    line_.Expect(c.set42).Reply("\rOK\r>");
    EXPECT_EQ(c.run(&link_, kWriteToLogger), 1);
    EXPECT_TRUE(Logged(c.set42Line));

    // Current firmware confirms with "OK"; the bare prompt is not enough.
    line_.Expect(c.set42).Reply("\r>");
    EXPECT_EQ(c.run(&link_, kWriteToLogger), kNotUnderstood);

    for (int i = 0; i < 3; ++i)
      line_.Expect(c.set42);
    EXPECT_EQ(c.run(&link_, kWriteToLogger), kNoAnswer);
    EXPECT_TRUE(capture_.Contains(failed + "-21"));
    EXPECT_TRUE(line_.ScriptDone());
  }
}

TEST_F(SettingsCommandsTest, OlderFirmwareConfirmsWithItsPromptWhereTheCommandAllows) {
  for (const NumberCase& c : kNumberCases) {
    SCOPED_TRACE(c.command);
    OlderFirmware();
    c.setValue(&settings(), 42);
    const bool padc = std::strcmp(c.command, "PADCCommand") == 0;
    // Older firmware writes PADC as "set -p" where current firmware uses "set -padc".
    line_.Expect(padc ? "set -p 42\r" : c.set42).Reply("\r>");
    EXPECT_EQ(c.run(&link_, kWriteToLogger), c.promptConfirmsOlderFirmware ? 1 : kNotUnderstood);
    EXPECT_TRUE(line_.ScriptDone());
  }
}

// A negative interval or PADC is refused with -11 before anything is written. A negative data
// parameter is sent as it is.
TEST_F(SettingsCommandsTest, NegativeIntervalsAreRefusedOthersAreSent) {
  settings().measureInterval = static_cast<uint32_t>(-1);
  settings().padcHz = -5;
  EXPECT_EQ(WakeCommand(&link_, &settings().measureInterval, kWriteToLogger), kOutOfRange);
  EXPECT_EQ(PADCCommand(&link_, &settings().padcHz, kWriteToLogger), kOutOfRange);
  EXPECT_TRUE(Logged("WakeCommand failed with error -11 (0 ms)"));
  EXPECT_TRUE(line_.Writes().empty());

  settings().dataParameter = -5;
  line_.Expect("set -data -5\r").Reply("\rOK\r>");
  EXPECT_EQ(DataParameterCommand(&link_, &settings().dataParameter, kWriteToLogger), 1);
}

// Older firmware reads PADC with "hertz" from version 165 on. At 164 the call is refused without
// traffic and leaves padcHz at -1.
TEST_F(SettingsCommandsTest, OlderFirmwareAsksForPadcInItsOwnWordsFromVersion165) {
  OlderFirmware(165);
  line_.Expect("hertz\r").Reply("\r50\r>");
  EXPECT_EQ(PADCCommand(&link_, &settings().padcHz, kReadFromLogger), 1);
  EXPECT_EQ(settings().padcHz, 50);

  OlderFirmware(164);
  EXPECT_EQ(PADCCommand(&link_, &settings().padcHz, kReadFromLogger), kNotSupported);
  EXPECT_EQ(settings().padcHz, -1);
  EXPECT_TRUE(line_.ScriptDone());
}

// The same reply "3\r9\r>" gives radio mode 3, taken from the start, and interval 9, taken after
// the first line.
TEST_F(SettingsCommandsTest, RmodeScansFromTheAnswersStartWakeAfterTheFirstLine) {
  line_.Expect("get -r\r").Reply("3\r9\r>");
  EXPECT_EQ(RmodeCommand(&link_, &settings().radioMode, kReadFromLogger), 1);
  EXPECT_EQ(settings().radioMode, 3u);
  line_.Expect("get -w\r").Reply("3\r9\r>");
  EXPECT_EQ(WakeCommand(&link_, &settings().measureInterval, kReadFromLogger), 1);
  EXPECT_EQ(settings().measureInterval, 9u);
}

// The commands that move one text.
struct TextCase {
  const char* command;
  int (*run)(Solum_Protocol*, char*, int mode);
  uint32_t capability;
  const char* get;
  const char* reply;  // holds more than the field keeps
  const char* kept;
  const char* found;
  const char* set;
  const char* setLine;
};

// Each read is cut to its field: 8 characters for a name, 15 for a serial number and 16 for build
// info. The cut value is what a later write sends.
const TextCase kTextCases[] = {
    {"NameCommand", NameCommand, 0, "get -i\r", "\rFIELD42X9 rest\r>", "FIELD42X",
     "NameCommand found device named \"FIELD42X\" (0 ms)", "set -i FIELD42X\r",
     "NameCommand set device name to \"FIELD42X\" (0 ms)"},
    {"SNCommand", SNCommand, 0, "get -sn\r", "\rSN 0042 ABCDEFGHIJKL\r>", "SN 0042 ABCDEFG",
     "SNCommand found device serial number \"SN 0042 ABCDEFG\" (0 ms)", "set -sn SN 0042 ABCDEFG\r",
     "SNCommand set device serial number to \"SN 0042 ABCDEFG\" (0 ms)"},
    {"VoroBuildCommand", VoroBuildCommand, kCapDataAndBuild, "get -build\r",
     "\rB2024-11-03 r1234567\r>", "B2024-11-03 r123",
     "VoroBuildCommand found VoroBuild info \"B2024-11-03 r123\" (0 ms)",
     "set -build B2024-11-03 r123\r",
     "VoroBuildCommand set VoroBuild number to \"B2024-11-03 r123\" (0 ms)"},
};

TEST_F(SettingsCommandsTest, TextCommandsShareOneShape) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.command);
    char value[32] = "unchanged";
    line_.Expect(c.get).Reply(c.reply);
    EXPECT_EQ(c.run(&link_, value, kReadFromLogger), 1);
    EXPECT_STREQ(value, c.kept);
    EXPECT_TRUE(Logged(c.found));

    line_.Expect(c.set).Reply("\rOK\r>");
    EXPECT_EQ(c.run(&link_, value, kWriteToLogger), 1);
    EXPECT_TRUE(Logged(c.setLine));

    // Three ERROR answers exhaust the tries and give kErrorAnswer (-34).
    line_.Expect(c.set).Reply("\rERROR\r>").Expect(c.set).Reply("\rERROR\r>");
    line_.Expect(c.set).Reply("\rERROR\r>");
    EXPECT_EQ(c.run(&link_, value, kWriteToLogger), kErrorAnswer);
    EXPECT_TRUE(Logged(std::string(c.command) + " failed with error -34 (0 ms)"));

    std::strcpy(value, "ABCDEFGHIJKLMNOPQ");  // longer than any of the fields
    // The 17-character value fits no field and is refused with a negative result before a write.
    // ScriptDone shows nothing more was sent.
    EXPECT_LT(c.run(&link_, value, kWriteToLogger), 0);
    EXPECT_TRUE(line_.ScriptDone());
  }
  Identified(kLoggerTz30, 113, kEverything & ~kCapDataAndBuild);
  EXPECT_EQ(VoroBuildCommand(&link_, settings().buildInfo, kReadFromLogger), kNotSupported);
}

TEST_F(SettingsCommandsTest, EmptyTextAnswers) {
  // A logger without a name answers with its bare prompt: an uninitialized logger.
  line_.Expect("get -i\r").Reply("\r\r>");
  // A bare prompt for the name gives kEmptyName, and this is not logged as a failure.
  EXPECT_EQ(NameCommand(&link_, settings().deviceName, kReadFromLogger), kEmptyName);
  EXPECT_FALSE(capture_.Contains("NameCommand failed"));

  // An "OK" before an empty line is not a serial number, while an empty build answer gives
  // kPromptOnly. A reply with no prompt lets the wait run out and fails.
  line_.Expect("get -sn\r").Reply("OK\r\r>");
  EXPECT_EQ(SNCommand(&link_, settings().serialNumber, kReadFromLogger), kNotUnderstood);
  line_.Expect("get -build\r").Reply("\r\r>");
  EXPECT_EQ(VoroBuildCommand(&link_, settings().buildInfo, kReadFromLogger), kPromptOnly);
  line_.Expect("get -i\r").Reply("\r \r");  // no prompt: the wait runs out
  EXPECT_EQ(NameCommand(&link_, settings().deviceName, kReadFromLogger), kNotUnderstood);
  EXPECT_TRUE(capture_.Contains("NameCommand couldn't find device name ("));
}

TEST_F(SettingsCommandsTest, NamesAreCheckedBeforeAnythingIsSent) {
  char query[] = "query";
  // Names are checked by CheckDeviceName before anything is written, and a reserved word is logged
  // with error -52.
  EXPECT_EQ(NameCommand(&link_, query, kWriteToLogger), kNameReserved);
  EXPECT_TRUE(Logged("NameCommand: \"query\" is an illegal device name (error -52)"));
  char colon[] = "a:b";
  EXPECT_EQ(NameCommand(&link_, colon, kWriteToLogger), kNameForbiddenPunctuation);
  char nine[] = "ABCDEFGHI";
  EXPECT_EQ(NameCommand(&link_, nine, kWriteToLogger), kNameTooLong);
  EXPECT_TRUE(line_.Writes().empty());
}

TEST_F(SettingsCommandsTest, OlderFirmwareConfirmsANameWithItsPromptButCannotTakeASerialNumber) {
  OlderFirmware();
  std::strcpy(settings().deviceName, "BARN7");
  // Older firmware confirms a name with its bare prompt. A serial number is refused without
  // traffic.
  line_.Expect("set -i BARN7\r").Reply("\r>");
  EXPECT_EQ(NameCommand(&link_, settings().deviceName, kWriteToLogger), 1);
  std::strcpy(settings().serialNumber, "SN1");
  EXPECT_EQ(SNCommand(&link_, settings().serialNumber, kWriteToLogger), kNotSupported);
  EXPECT_TRUE(line_.ScriptDone());
}

TEST(CheckDeviceNameTest, RefusesWhatTheLoggerCouldMistake) {
  struct Case {
    const char* name;
    int result;
  };
  const Case cases[] = {
      {"FIELD42", 1},
      {"A-b_9.x", 1},
      {nullptr, kNameEmpty},
      {"", kNameEmpty},
      {"ABCDEFGHI", kNameTooLong},
      {"ABCDEFGH", 1},
      {"query", kNameReserved},
      {"OK", kNameReserved},
      {"ok", 1},
      {"boot", kNameReserved},
      {"a b", kNameBadCharacter},
      {"a\tb", kNameBadCharacter},
      {"a\x7f", kNameBadCharacter},
      {"a\xff", kNameBadCharacter},
      {"a?", kNameForbiddenPunctuation},
      {"a\\b", kNameForbiddenPunctuation},
      {"\"a\"", kNameForbiddenPunctuation},
      {"a/b", kNameForbiddenPunctuation},
      {"<a>", kNameForbiddenPunctuation},
      {"a*", kNameForbiddenPunctuation},
      {"a|b", kNameForbiddenPunctuation},
      {"a;b", kNameForbiddenPunctuation},
      {"a,b", kNameForbiddenPunctuation},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckDeviceName(c.name), c.result) << (c.name ? c.name : "(null)");
  }
}

TEST_F(SettingsCommandsTest, PortsAreReadAsBytesAndNeedAllFive) {
  // Each port is held as one byte: 300 and -1 are both stored as 255.
  line_.Expect("get -ports\r").Reply("\r1 2 300 4 -1\r>");
  EXPECT_EQ(PortsCommand(&link_, settings().ports, kReadFromLogger), 1);
  const uint8_t expected[5] = {1, 2, 255, 4, 255};
  EXPECT_EQ(std::memcmp(settings().ports, expected, 5), 0);
  EXPECT_TRUE(Logged("PortsCommand: ports are 1 2 255 4 255 (0 ms)"));

  // Fewer than five values fail and leave the ports as they were.
  line_.Expect("get -ports\r").Reply("\r1 2 3\r>");
  EXPECT_EQ(PortsCommand(&link_, settings().ports, kReadFromLogger), kNotUnderstood);
  EXPECT_TRUE(Logged("PortsCommand only found 3 of 5 ports (0 ms)"));
  EXPECT_EQ(std::memcmp(settings().ports, expected, 5), 0);

  line_.Expect("set -ports 1 2 255 4 255\r").Reply("\rOK\r>");
  EXPECT_EQ(PortsCommand(&link_, settings().ports, kWriteToLogger), 1);
  EXPECT_TRUE(Logged("PortsCommand set ports to 1 2 255 4 255 (0 ms)"));

  // Without the capability a read clears the ports.
  Identified(kLoggerTz30, 113, kEverything & ~kCapPorts);
  // Without the capability, a write leaves the ports as they were, while a read sets all five to
  // zero. Neither sends anything.
  EXPECT_EQ(PortsCommand(&link_, settings().ports, kWriteToLogger), kNotSupported);
  EXPECT_EQ(settings().ports[0], 1);
  EXPECT_EQ(PortsCommand(&link_, settings().ports, kReadFromLogger), kNotSupported);
  const uint8_t zero[5] = {};
  EXPECT_EQ(std::memcmp(settings().ports, zero, 5), 0);
  EXPECT_TRUE(line_.ScriptDone());
}

TEST_F(SettingsCommandsTest, AdcCalibrationInterleavesTheArraysAndEndsInACheckValue) {
  uint8_t first[5] = {10, 20, 30, 40, 50};
  uint8_t second[5] = {1, 2, 3, 4, 5};
  // The arrays go interleaved, followed by their sum: 10+1+20+2+30+3+40+4+50+5 = 165. Index 1
  // selects "-adc30".
  line_.Expect("set -adc30 10 1 20 2 30 3 40 4 50 5 165\r").Reply("\rOK\r>");
  EXPECT_EQ(ADCcalCommand(&link_, first, second, 1, kWriteToLogger), 1);
  EXPECT_TRUE(Logged("ADCcalCommand set -adc30 10 1 20 2 30 3 40 4 50 5 165 (0 ms)"));

  // Index 2 selects "-adc15". The read sum 11+1+21+2+31+3+41+4+51+5 = 170 matches, so the values
  // are valid.
  line_.Expect("get -adc15\r").Reply("\r11 1 21 2 31 3 41 4 51 5 170\r>");
  EXPECT_EQ(ADCcalCommand(&link_, first, second, 2, kReadFromLogger), 1);
  EXPECT_EQ(first[4], 51);
  EXPECT_TRUE(Logged("ADCcalCommand found (valid) -adc15 11 1 21 2 31 3 41 4 51 5 170 (0 ms)"));

  // An index of 3 is out of range, and a missing array is refused. Neither sends anything.
  EXPECT_EQ(ADCcalCommand(&link_, first, second, 3, kReadFromLogger), kOutOfRange);
  EXPECT_EQ(ADCcalCommand(&link_, nullptr, second, 1, kReadFromLogger), kMissingArgument);
  EXPECT_TRUE(line_.ScriptDone());
}

TEST_F(SettingsCommandsTest, AdcCalibrationReadsWithInvalidValuesAreStoredButFail) {
  struct Case {
    const char* reply;
    uint8_t first0;
    uint8_t second0;
    const char* found;
  };
  // A 0 is not valid even though its check 155 matches. 300 is stored as 255, and its check 154
  // matches the sum 410 in one byte, yet it is still not valid. Check 166 against the sum 165
  // fails.
  const Case cases[] = {
      {"\r0 1 20 2 30 3 40 4 50 5 155\r>", 0, 1, "(not valid) -adc30 0 1 20 2 30 3 40 4 50 5 155"},
      {"\r300 1 20 2 30 3 40 4 50 5 154\r>", 255, 1,
       "(not valid) -adc30 255 1 20 2 30 3 40 4 50 5 154"},
      {"\r10 1 20 2 30 3 40 4 50 5 166\r>", 10, 1,
       "(not valid) -adc30 10 1 20 2 30 3 40 4 50 5 166"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    uint8_t first[5] = {};
    uint8_t second[5] = {};
    line_.Expect("get -adc30\r").Reply(c.reply);
    // The values are stored before the check, so they survive the kNotSupported result.
    EXPECT_EQ(ADCcalCommand(&link_, first, second, 1, kReadFromLogger), kNotSupported);
    EXPECT_EQ(first[0], c.first0);
    EXPECT_EQ(second[0], c.second0);
    EXPECT_EQ(first[1], 20);
    EXPECT_TRUE(Logged(std::string("ADCcalCommand found ") + c.found + " (0 ms)"));
  }
  EXPECT_TRUE(Logged("ADCcalCommand (-adc30) failed with error -1 (0 ms)"));

  uint8_t first[5] = {};
  uint8_t second[5] = {};
  line_.Expect("get -adc30\r").Reply("\r10 1 20 2 30\r>");
  // Eleven numbers are needed, ten values and a check; five fail with kNotUnderstood.
  EXPECT_EQ(ADCcalCommand(&link_, first, second, 1, kReadFromLogger), kNotUnderstood);
  EXPECT_TRUE(Logged("ADCcalCommand only found 5 of 11 cal -adc30 factors (0 ms)"));
}

TEST_F(SettingsCommandsTest, TraitsAreAskedFixedOrDerived) {
  // The answer 254 is stored as 0x4001, which is logged as 16385. Traits can only be read.
  line_.Expect("get -trait\r").Reply("\r254\r>");
  EXPECT_EQ(TraitCommand(&link_, &settings().traits, kReadFromLogger), 1);
  EXPECT_EQ(settings().traits, 0x4001);
  EXPECT_TRUE(Logged("TraitCommand: found 16385 (0 ms)"));
  EXPECT_EQ(TraitCommand(&link_, &settings().traits, kWriteToLogger), kCannotWrite);
  EXPECT_TRUE(Logged("TraitCommand doesn't support setting device traits"));

  // Even an extreme number is accepted as a trait answer.
  line_.Expect("get -trait\r").Reply("\r-2147483648\r>");  // nothing a logger would say
  EXPECT_EQ(TraitCommand(&link_, &settings().traits, kReadFromLogger), 1);

  // Relaymaster traits are fixed at 0x4001 and set without any traffic.
  Identified(kLoggerRelaymaster, 109, 0x24183);
  settings().traits = 0;
  EXPECT_EQ(TraitCommand(&link_, &settings().traits, kReadFromLogger), 1);
  EXPECT_EQ(settings().traits, 0x4001);
  EXPECT_TRUE(Logged("TraitCommand: set trait to 16385 for Relaymaster"));

  // Neither the trait command nor a radio: known, and no radio.
  Identified(kLoggerTz3k, 204, 0x70BE);
  EXPECT_EQ(TraitCommand(&link_, &settings().traits, kReadFromLogger), 1);
  EXPECT_EQ(settings().traits, 0x4000);
  EXPECT_TRUE(line_.ScriptDone());
}

TEST_F(SettingsCommandsTest, TraitsAreDerivedFromTheRadiosVersion) {
  // Without the trait command but with a radio, the traits come from "get -rver": a radio gives
  // 0x4001, while "No Radio" gives 0x4000 and a result of 0.
  Identified(kLoggerTz30, 107, 0x73B7);  // a radio, no trait command
  line_.Expect("get -rver\r").Reply("\rOK\r1A2B\r>");
  EXPECT_EQ(TraitCommand(&link_, &settings().traits, kReadFromLogger), 1);
  EXPECT_EQ(settings().traits, 0x4001);
  EXPECT_TRUE(Logged("TraitCommand (emulated): found 16385"));

  line_.Expect("get -rver\r").Reply("\rNo Radio\r>");
  EXPECT_EQ(TraitCommand(&link_, &settings().traits, kReadFromLogger), 0);
  EXPECT_EQ(settings().traits, 0x4000);
  EXPECT_TRUE(line_.ScriptDone());
}

}  // namespace
}  // namespace vorobsl
