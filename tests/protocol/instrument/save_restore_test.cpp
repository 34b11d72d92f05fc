// VPSaveInfo and VPRestoreInfo: for each family, settings read from a
// scripted instrument, the file they make, and what a fresh object (as after
// an update that was interrupted) restores from that file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/result_codes.h"
#include "protocol/instrument/settings_file.h"
#include "protocol/instrument/voro_protocol.h"
#include "tests/protocol/instrument/protocol_fixture.h"
#include "tests/support/file_size_limit.h"

namespace vorobsl {
namespace {

// Every settings file starts with this header; each expected file below is this string followed by
// its key lines.
const std::string kHeader = kSettingsFileHeader;

// How bench instruments answer: the value or the confirmation on a line of its own.
std::string Line(const std::string& value) {
  // The same answer shape as in the info transfer tests: CR LF, the value, CR LF, then the prompt.
  return "\r\n" + value + "\r\n>";
}

class SaveRestoreTest : public ProtocolTest {
 protected:
  // fresh_ shares the captured log and the context, so it talks over the same scripted line as
  // protocol_.
  SaveRestoreTest() : fresh_(capture_.Log(), context_) {}

  // Reads the settings from the old firmware through protocol_ and saves them.
  void Save(const std::string& identification, const Script& reads) {
    Connect(identification);
    Play(reads);
    ASSERT_EQ(protocol_.VPSaveInfo(SettingsPath().c_str()), 1);
    EXPECT_TRUE(line_.ScriptDone());
    EXPECT_TRUE(
        Logged("VPSaveInfo successfully retreived and saved device settings to a temp file"));
    EXPECT_EQ(protocol_.haveSettings, 1);
    // Models that logged in at connect are expected to send "logout" when they disconnect.
    if (protocol_.model.serviceLogin) line_.Expect("logout\r").Reply("\rOK\r>");
    // A failed ASSERT here only returns from this helper; the calling test goes on with its next
    // line.
    ASSERT_GE(protocol_.VPDisconnect(), 0);
  }
  // The new firmware runs; fresh_ knows nothing but the file.
  int RestoreFromFile(const std::string& identification, const Script& writes) {
    // fresh_ is connected anew and has never read any settings, so everything it restores must
    // come from the file.
    Connect(fresh_, identification);
    Play(writes);
    // A null second argument means there is no replacement serial number.
    const int r = fresh_.VPRestoreInfo(SettingsPath().c_str(), nullptr);
    EXPECT_TRUE(line_.ScriptDone());
    return r;
  }
  std::string FileBytes() const { return testing::ReadFileBytes(SettingsPath()); }
  void WriteFile(const std::string& block) {
    testing::WriteFileBytes(SettingsPath(), kHeader + block);
  }

  Voro_protocol fresh_;
};

TEST_F(SaveRestoreTest, Tz30RoundTrip) {
  Save("TZ30 1.13", {{"get -i\r", "\rNORTH3\r>"},
                     {"get -sn\r", "\rT30-771\r>"},
                     {"get -w\r", "\r900\r>"},
                     {"get -padc\r", "\r60\r>"},
                     {"get -ports\r", "\r9 8 7 6 5\r>"},
                     {"get -trait\r", "\r254\r>"},
                     {"get -r\r", "\r1\r>"},
                     {"get -rver\r", "\rOK\r20B1\r>"},
                     {"get -rch\r", "\rOK\r4\r>"},
                     {"get -rsch\r", "\rOK\r2A\r>"},
                     {"get -build\r", "\rB31\r>"},
                     {"get -adc30\r", "\r12 3 22 3 32 3 42 3 52 3 175\r>"},
                     // No valid 15 V calibration: partly read, saved all the same.
                     {"get -adc15\r", "\r0 0 0 0 0 0 0 0 0 0 0\r>"}});
  EXPECT_EQ(protocol_.savedMask & kSettingAdc15, 0u);
  // The file keeps only part of what was read: trait and rver are read but not written, and the
  // adc30 pairs are split into five slopes and five offsets. rsch "2A" is stored as decimal 42,
  // and no ADC15 lines appear because those values were invalid.
  EXPECT_EQ(FileBytes(), kHeader +
                             "type=\"Tz30\"\r\n"
                             "name=\"NORTH3\"\r\n"
                             "sn=\"T30-771\"\r\n"
                             "wake=\"900\"\r\n"
                             "padc=\"60\"\r\n"
                             "ports=\"9 8 7 6 5\"\r\n"
                             "ADC30 slopes=\"12 22 32 42 52\"\r\n"
                             "ADC30 offsets=\"3 3 3 3 3\"\r\n"
                             "rmode=\"1\"\r\n"
                             "rch=\"4\"\r\n"
                             "rsch=\"42\"\r\n"
                             "data=\"0\"\r\n"
                             "VoroBuild=\"B31\"\r\n");

  // Everything in the file goes back, with the capabilities of the firmware
  // just identified.
  const std::string ok = "\rOK\r>";
  // Restore sends rsch back as "2A" and rebuilds the adc30 list from the slopes and offsets,
  // ending again in 175 although that figure is not in the file. Neither trait nor the invalid
  // ADC15 values are sent.
  EXPECT_EQ(RestoreFromFile("TZ30 1.13", {{"set -i NORTH3\r", ok},
                                          {"set -sn T30-771\r", ok},
                                          {"set -w 900\r", ok},
                                          {"set -padc 60\r", ok},
                                          {"set -ports 9 8 7 6 5\r", ok},
                                          {"set -r 1\r", ok},
                                          {"set -rch 4\r", ok},
                                          {"set -rsch 2A\r", ok},
                                          {"set -build B31\r", ok},
                                          {"set -adc30 12 3 22 3 32 3 42 3 52 3 175\r", ok}}),
            1);
  EXPECT_EQ(fresh_.savedMask, 0x0A000E7Bu);
  EXPECT_EQ(fresh_.settings.traits, 0x4001);
  EXPECT_EQ(fresh_.haveSettings, 1);
  EXPECT_TRUE(Logged("VPRestoreInfo successfully restored device setting"));
}

TEST_F(SaveRestoreTest, Tz3kRoundTrip) {
  Save("TZ3K 2.04", {{"get -i\r", "\rFIELD7\r>"},
                     {"get -sn\r", "\rSN-3K-0001\r>"},
                     {"get -w\r", "\r60\r>"},
                     {"get -padc\r", "\r10\r>"},
                     {"get -ports\r", "\r1 2 1 2 1\r>"}});
  // A TZ3K answers only five reads, yet the file still lists rmode, rch, rsch and data, each as
  // "0".
  EXPECT_EQ(FileBytes(), kHeader +
                             "type=\"Tz3k\"\r\n"
                             "name=\"FIELD7\"\r\n"
                             "sn=\"SN-3K-0001\"\r\n"
                             "wake=\"60\"\r\n"
                             "padc=\"10\"\r\n"
                             "ports=\"1 2 1 2 1\"\r\n"
                             "rmode=\"0\"\r\n"
                             "rch=\"0\"\r\n"
                             "rsch=\"0\"\r\n"
                             "data=\"0\"\r\n");
  const std::string ok = "\rOK\r>";
  // Only the five settings read are written back; the zeroed rmode, rch and rsch keys are not
  // sent.
  EXPECT_EQ(RestoreFromFile("TZ3K 2.04", {{"set -i FIELD7\r", ok},
                                          {"set -sn SN-3K-0001\r", ok},
                                          {"set -w 60\r", ok},
                                          {"set -padc 10\r", ok},
                                          {"set -ports 1 2 1 2 1\r", ok}}),
            1);
}

TEST_F(SaveRestoreTest, AnOlderTz3kFileGivesItsPortsOneKeyEach) {
  Connect("TZ3K 2.04");
  // Older files store each port under its own "Port number" key, counted from 1, so port 1 fills
  // ports[0] and port 5 fills ports[4].
  WriteFile("type=\"Tz3k\"\r\nPort number=\"1\" value=\"4\"\r\nPort number=\"5\" value=\"2\"\r\n");
  EXPECT_EQ(protocol_.ReadInfoFile(SettingsPath().c_str()), 1);
  EXPECT_EQ(protocol_.settings.ports[0], 4);
  EXPECT_EQ(protocol_.settings.ports[4], 2);
  // Only the ports bit is set, although two ports came from separate lines.
  EXPECT_EQ(protocol_.savedMask, kSettingPorts);
}

TEST_F(SaveRestoreTest, HygrometerLRoundTrip) {
  Save("HYGRL 1.18", {{"get -lang\r", Line("5")},
                      {"get -sn\r", Line("HL-0042")},
                      {"get -contr\r", Line("12")},
                      {"get -fvals\r", Line("1 2 3")},
                      {"get -uvals\r", Line("4 5 6")}});
  // savedMask uses the same bits as the GetInstInfo selection: 0x7A, the five settings read.
  EXPECT_EQ(protocol_.savedMask, 0x7Au);
  // The type here is the model code "HYGRL", where logger files carry the model name ("Tz30").
  // Keys that were not read still get a line: config, adc and adccal empty, units "0".
  EXPECT_EQ(FileBytes(), kHeader +
                             "type=\"HYGRL\"\r\n"
                             "sn=\"HL-0042\"\r\n"
                             "lang=\"5\"\r\n"
                             "contr=\"12\"\r\n"
                             "config=\"\"\r\n"
                             "fvals=\"1 2 3\"\r\n"
                             "uvals=\"4 5 6\"\r\n"
                             "units=\"0\"\r\n"
                             "adc=\"\"\r\n"
                             "adccal=\"\"\r\n");
  // The sets go sn first, the same order SetInstInfo uses.
  EXPECT_EQ(RestoreFromFile("HYGRL 1.18", {{"set -sn HL-0042\r", Line("OK")},
                                           {"set -lang 5\r", Line("OK")},
                                           {"set -contr 12\r", Line("OK")},
                                           {"set -fvals 1 2 3\r", Line("OK")},
                                           {"set -uvals 4 5 6\r", Line("OK")}}),
            1);
  EXPECT_EQ(fresh_.info.flags, 0x7Eu);  // the type bit too
  EXPECT_EQ(fresh_.info.type, kModelHygrometerL);
}

TEST_F(SaveRestoreTest, IsothermVxRestoresFromTheFileWhatItRestoresFromMemory) {
  Save("ISVX 1.00", {{"get -sn\r", Line("IV-7")},
                     {"get -adccal\r", Line("1.5 2.5")},
                     {"get -wtcal\r", Line("W1")},
                     {"get -p1offset\r", Line("P1")},
                     {"get -auto\r", Line("30")}});
  // The file uses the hygrometer keys and adds wtcal, p1offset and auto after adccal; lang, contr
  // and the other unread keys are written as zero or empty.
  EXPECT_EQ(FileBytes(), kHeader +
                             "type=\"ISVX\"\r\n"
                             "sn=\"IV-7\"\r\n"
                             "lang=\"0\"\r\n"
                             "contr=\"0\"\r\n"
                             "config=\"\"\r\n"
                             "fvals=\"\"\r\n"
                             "uvals=\"\"\r\n"
                             "units=\"0\"\r\n"
                             "adc=\"\"\r\n"
                             "adccal=\"1.5 2.5\"\r\n"
                             "wtcal=\"W1\"\r\n"
                             "p1offset=\"P1\"\r\n"
                             "auto=\"30\"\r\n");
  const Script writes = {{"set -sn IV-7\r", Line("OK")},
                         {"set -adccal 1.5 2.5\r", Line("OK")},
                         {"set -wtcal W1\r", Line("OK")},
                         {"set -p1offset P1\r", Line("OK")},
                         {"set -auto 30\r", Line("OK")}};
  EXPECT_EQ(RestoreFromFile("ISVX 1.00", writes), 1);

  // protocol_ still holds the settings from its own save after the disconnect, so once reconnected
  // it must send exactly the commands fresh_ sent from the file.
  Connect("ISVX 1.00");
  Play(writes);
  EXPECT_EQ(protocol_.VPRestoreInfo(SettingsPath().c_str(), nullptr), 1);
  EXPECT_TRUE(line_.ScriptDone());
}

TEST_F(SaveRestoreTest, SolumTeRestoresAddressThenCalibration) {
  Connect("Solum-TE 1.21");
  // Each sensor command is preceded by "|", which gets no answer; "?I!" asks for the identity and
  // "?X4!" for the calibration.
  Play({{"|", ""}, {"?I!", "013VOROSENSSOLUTE121A7\r\n"}, {"|", ""}, {"?X4!", "0 abc\r\n"}});
  ASSERT_EQ(protocol_.VPSaveInfo(SettingsPath().c_str()), 1);
  EXPECT_EQ(protocol_.savedMask, 0u);
  // The identity is stored without the two characters after the address ("13"). address holds the
  // address character and addressInt its character code, 48 for '0'. The calibration is the "?X4!"
  // answer after the address and the space. savedMask stays 0 for this sensor.
  EXPECT_EQ(FileBytes(), kHeader +
                             "type=\"Solum-TE\"\r\n"
                             "identity=\"0VOROSENSSOLUTE121A7\"\r\n"
                             "address=\"0\"\r\n"
                             "addressInt=\"48\"\r\n"
                             "calibration=\"abc\"\r\n");
  ASSERT_GE(protocol_.VPDisconnect(), 0);
  // Restore sets the address with "?A0!" before sending the calibration as "?X5" followed by the
  // value.
  EXPECT_EQ(RestoreFromFile("Solum-TE 1.21",
                            {{"|", ""}, {"?A0!", "0\r\n"}, {"|", ""}, {"?X5abc!", "0OK\r\n"}}),
            1);
}

TEST_F(SaveRestoreTest, ASensorFileWithAddressInt49RestoresAddressOne) {
  Connect("Solum-TE 1.21");
  WriteFile("type=\"Solum-TE\"\r\naddress=\"0\"\r\naddressInt=\"49\"\r\ncalibration=\"xyz\"\r\n");
  // addressInt decides: 49 is the code of '1', so "?A1!" is sent although address reads "0", and
  // the sensor ends with address '1'.
  Play({{"|", ""}, {"?A1!", "1\r\n"}, {"|", ""}, {"?X5xyz!", "1OK\r\n"}});
  EXPECT_EQ(protocol_.VPRestoreInfo(SettingsPath().c_str(), nullptr), 1);
  EXPECT_EQ(protocol_.sdi->address, '1');
  EXPECT_TRUE(line_.ScriptDone());
}

TEST_F(SaveRestoreTest, AFileOfAnotherTypeChangesNothing) {
  Connect("TZ3K 2.04");
  WriteFile("type=\"Tz30\"\r\nname=\"OTHER\"\r\nsn=\"SN-1\"\r\nwake=\"9\"\r\n");
  const LoggerSettings before = protocol_.settings;
  // A file naming another model fails with kNotUnderstood and leaves settings exactly as they
  // were, byte for byte, with savedMask still 0.
  EXPECT_EQ(protocol_.ReadInfoFile(SettingsPath().c_str()), kNotUnderstood);
  EXPECT_EQ(std::memcmp(&before, &protocol_.settings, sizeof before), 0);
  EXPECT_EQ(protocol_.savedMask, 0u);

  // Through VPRestoreInfo the same refusal is logged as error -30, and haveSettings stays 0.
  EXPECT_EQ(protocol_.VPRestoreInfo(SettingsPath().c_str(), nullptr), kNotUnderstood);
  EXPECT_TRUE(Logged("VPRestoreInfo received error -30 trying to read device settings from " +
                     SettingsPath()));
  EXPECT_EQ(protocol_.haveSettings, 0);
}

TEST_F(SaveRestoreTest, LoggerFileValues) {
  struct Case {
    const char* name;
    std::string block;  // after the type line
    const char* serialNumber;
    uint32_t mask;
  };
  // Each case rewrites the file and resets the serial number to "KEPT"; other settings carry over
  // from case to case. A 20-character sn keeps only its first 15. An empty sn leaves "KEPT" and
  // adds no bit. The ADC15 values with slope 255 still land in memory.
  const Case cases[] = {
      {"a serial number cut to 15", "sn=\"ABCDEFGHIJKLMNOPQRST\"\r\n", "ABCDEFGHIJKLMNO",
       kSettingSerialNumber},
      {"an empty serial number is not found", "name=\"N\"\r\nsn=\"\"\r\n", "KEPT", kSettingName},
      // The 15 V slope 255 means "unreadable": kept, but not written back.
      {"a slope of 255",
       "ADC15 slopes=\"255 1 1 1 1\"\r\nADC15 offsets=\"3 3 3 3 3\"\r\n"
       "ADC30 slopes=\"10 20 30 40 50\"\r\nADC30 offsets=\"1 2 3 4 5\"\r\n",
       "KEPT", kSettingAdc30},
  };
  Connect("TZ30 1.13");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::strcpy(protocol_.settings.serialNumber, "KEPT");
    WriteFile("type=\"Tz30\"\r\n" + c.block);
    EXPECT_EQ(protocol_.ReadInfoFile(SettingsPath().c_str()), 1);
    EXPECT_STREQ(protocol_.settings.serialNumber, c.serialNumber);
    // After a file read, validMask and savedMask hold the same bits.
    EXPECT_EQ(protocol_.settings.validMask, c.mask);
    EXPECT_EQ(protocol_.savedMask, c.mask);
  }
  // The slope of 255 and the offsets from the last case stay in memory, though their bit is not
  // set.
  EXPECT_EQ(protocol_.settings.adc15First[0], 255);
  EXPECT_EQ(protocol_.settings.adc15Second[4], 3);
}

// A file that holds no setting at all (empty, cut off after its type line)
// restores nothing: it is refused rather than reported as restored.
TEST_F(SaveRestoreTest, AFileWithNoSettingIsDamaged) {
  // The cases are a file with no header at all, one that stops after its type, a hygrometer file
  // whose only key is a logger key, and a sensor file with only its type.
  const struct {
    const char* identification;
    std::string file;
  } cases[] = {
      {"TZ3K 2.04", ""},
      {"TZ3K 2.04", kHeader + "type=\"Tz3k\"\r\n"},
      {"HYGRL 1.18", kHeader + "type=\"HYGRL\"\r\nname=\"X\"\r\n"},
      {"Solum-TE 1.21", kHeader + "type=\"Solum-TE\"\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.identification + (" " + c.file));
    Connect(c.identification);
    testing::WriteFileBytes(SettingsPath(), c.file);
    const InstrumentInfo before = protocol_.info;
    EXPECT_EQ(protocol_.ReadInfoFile(SettingsPath().c_str()), kNotUnderstood);
    // info is compared as a whole, which shows that a refused file leaves no partial change.
    EXPECT_EQ(std::memcmp(&before, &protocol_.info, sizeof before), 0);
  }
}

TEST_F(SaveRestoreTest, AValueMissingItsQuoteDoesNotTakeTheNextLineAlong) {
  Connect("HYGRL 1.18");
  // The fvals line lacks its closing quote: its value ends at the end of the line, giving "1 2 3",
  // and the uvals line is still read.
  WriteFile("type=\"HYGRL\"\r\nfvals=\"1 2 3\r\nuvals=\"4\"\r\n");
  Play({{"set -fvals 1 2 3\r", Line("OK")}, {"set -uvals 4\r", Line("OK")}});
  EXPECT_EQ(protocol_.VPRestoreInfo(SettingsPath().c_str(), nullptr), 1);
  EXPECT_TRUE(line_.ScriptDone());
}

TEST_F(SaveRestoreTest, AReplacementSerialNumberAlone) {
  // As the update sequence prepares it when no settings could be saved.
  for (const char* identification : {"TZ30 1.13", "HYGRL 1.18"}) {
    SCOPED_TRACE(identification);
    Connect(identification);
    protocol_.haveSettings = 1;
    protocol_.settings.validMask = kSettingSerialNumber;
    protocol_.info.flags = kInfoSerialNumber;
    line_.Expect("set -sn NEW-SERIAL-0123\r").Reply(Line("OK"));
    // The 18-character replacement is cut to its first 15, "NEW-SERIAL-0123", and sent in place of
    // the held serial number. With haveSettings 1 and only the serial bit valid, the file, absent
    // here, is not needed and nothing else is sent.
    EXPECT_EQ(protocol_.VPRestoreInfo(SettingsPath().c_str(), "NEW-SERIAL-0123456"), 1);
    EXPECT_TRUE(line_.ScriptDone());
  }
}

TEST_F(SaveRestoreTest, AReplacementSerialNumberWithAControlCharacterIsRefused) {
  Connect("TZ30 1.13");
  const size_t written = line_.Writes().size();
  // The CR inside the replacement would end the "set -sn" line early, so the value is refused
  // before any write.
  EXPECT_EQ(protocol_.VPRestoreInfo(SettingsPath().c_str(), "SN-1\rset -i X"), kUnsendableValue);
  EXPECT_EQ(line_.Writes().size(), written);
  EXPECT_EQ(protocol_.haveSettings, 0);  // the file was not even read
  EXPECT_TRUE(
      Logged("VPRestoreInfo will not send serial number: its value holds a control character"));
}

TEST_F(SaveRestoreTest, AnUninitializedLoggerIsNotSaved) {
  Connect("TZ30 1.13");
  protocol_.haveSettings = 1;
  // An empty name from "get -i" means the logger was never set up: the save stops with kEmptyName,
  // clears haveSettings and creates no file.
  line_.Expect("get -i\r").Reply("\r\r>");
  EXPECT_EQ(protocol_.VPSaveInfo(SettingsPath().c_str()), kEmptyName);
  EXPECT_EQ(protocol_.haveSettings, 0);
  EXPECT_TRUE(Logged("VPSaveInfo does not save data for an uninitialized device"));
  EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

TEST_F(SaveRestoreTest, ASaveThatFailsPartWayKeepsThePreviousFile) {
  const std::string previous = kHeader + "type=\"HM3\"\r\nadccal=\"1 2 3\"\r\n";
  testing::WriteFileBytes(SettingsPath(), previous);
  Connect("HM3 3.51");
  // An adccal answer of 50 digits makes the new file longer than the size limit allows.
  Play({{"get -config\r", Line("C1")}, {"get -adccal\r", Line(std::string(50, '7'))}});
  int result = 0;
  {
    testing::FileSizeLimit limit(previous.size() + 20);  // the log cannot grow either
    result = protocol_.VPSaveInfo(SettingsPath().c_str());
  }
  // Writing past the limit fails with EFBIG, returned negated, and the file on disk still holds
  // the previous bytes.
  EXPECT_EQ(result, -EFBIG);
  EXPECT_EQ(FileBytes(), previous);
}

TEST_F(SaveRestoreTest, SavedValuesWithAControlCharacterAreNotSent) {
  Connect("TZ30 1.13");
  protocol_.haveSettings = 1;
  // With haveSettings set and these two bits valid, the restore works from memory; no file exists
  // for this test.
  protocol_.settings.validMask = kSettingName | kSettingSerialNumber;
  std::strcpy(protocol_.settings.deviceName, "NORTH3");
  std::strcpy(protocol_.settings.serialNumber, "T30\n771");
  line_.Expect("set -i NORTH3\r").Reply("\rOK\r>");
  // The name goes out while the sn with its LF is withheld, and this mixed outcome gives
  // kPartlyDone.
  EXPECT_EQ(protocol_.VPRestoreInfo(SettingsPath().c_str(), nullptr), kPartlyDone);
  EXPECT_TRUE(line_.ScriptDone());
  EXPECT_TRUE(
      Logged("VPRestoreInfo will not send serial number: its value holds a control character"));

  // A sensor address from a damaged file: the calibration still goes out.
  Connect("Solum-TE 1.21");
  // addressInt 13 is the code of CR, so the restored address would be a control character.
  WriteFile("type=\"Solum-TE\"\r\naddressInt=\"13\"\r\ncalibration=\"xyz\"\r\n");
  // Clearing haveSettings makes the restore read the file instead of memory.
  protocol_.haveSettings = 0;
  Play({{"|", ""}, {"?X5xyz!", "0OK\r\n"}});
  // The address is skipped rather than sent, and only the calibration goes out; the test expects 1
  // for this case.
  EXPECT_EQ(protocol_.VPRestoreInfo(SettingsPath().c_str(), nullptr), 1);
  EXPECT_TRUE(line_.ScriptDone());
  EXPECT_TRUE(
      Logged("VPRestoreInfo will not send sensor address: its value holds a control character"));
}

TEST_F(SaveRestoreTest, FileErrors) {
  Connect("TZ3K 2.04");
  // A missing file gives kSettingsFileNotFound, which is logged as error -102.
  EXPECT_EQ(protocol_.VPRestoreInfo(SettingsPath().c_str(), nullptr), kSettingsFileNotFound);
  EXPECT_TRUE(Logged("VPRestoreInfo received error -102 trying to read device settings from " +
                     SettingsPath()));
  // An empty path and a null path are both refused as missing arguments.
  EXPECT_EQ(protocol_.ReadInfoFile(""), kMissingArgument);
  EXPECT_EQ(protocol_.WriteInfoFile(nullptr), kMissingArgument);
  const std::string nowhere = dir_.File("missing/Tz3k.settings.txt");
  // A folder that does not exist makes the open fail with ENOENT; the call returns it negated and
  // the log shows errno 2.
  EXPECT_EQ(protocol_.WriteInfoFile(nowhere.c_str()), -ENOENT);
  EXPECT_TRUE(Logged("WriteInfoFile got error 2 trying to open settings file " + nowhere));
}

}  // namespace
}  // namespace vorobsl

namespace vorobsl {
namespace {

TEST_F(SaveRestoreTest, ReadingBackListsWhatTheInstrumentDoesNotHold) {
  Connect("HYGRL 1.18");
  // Verifying reads back each flagged setting; type is among the flags but is not read.
  protocol_.info.flags = kInfoSerialNumber | kInfoLanguage | kInfoType;
  std::strcpy(protocol_.info.sn, "HL-1");
  protocol_.info.lang = 5;
  // The reads go lang, then sn, the same order GetInstInfo uses.
  Play({{"get -lang\r", Line("5")}, {"get -sn\r", Line("HL-2")}});
  std::vector<SettingDifference> differences;
  EXPECT_EQ(protocol_.VPVerifyInfo(&differences), kPartlyDone);
  // A difference records the key, the restored value and the value the instrument holds; lang
  // matched, so it has no entry.
  EXPECT_EQ(differences, (std::vector<SettingDifference>{{"sn", "HL-1", "HL-2"}}));
  EXPECT_STREQ(protocol_.info.sn, "HL-1");  // memory keeps what was restored
  EXPECT_TRUE(Logged("VPVerifyInfo: sn: restored \"HL-1\", the instrument holds \"HL-2\""));

  Connect("TZ3K 2.04");
  protocol_.settings.validMask = kSettingName | kSettingWake;
  std::strcpy(protocol_.settings.deviceName, "FIELD7");
  protocol_.settings.measureInterval = 60;
  Play({{"get -i\r", "\rFIELD7\r>"}, {"get -w\r", "\r60\r>"}});
  // The vector held the sn entry before this call and is empty after it, so each call replaces the
  // vector's contents.
  EXPECT_EQ(protocol_.VPVerifyInfo(&differences), 1);
  EXPECT_TRUE(differences.empty());
  EXPECT_TRUE(line_.ScriptDone());

  // A setting the instrument will not give back, at any of the three tries,
  // is no proof it holds it.
  Play({{"get -i\r", "\rFIELD7\r>"},
        {"get -w\r", "\rERROR\r>"},
        {"get -w\r", "\rERROR\r>"},
        {"get -w\r", "\rERROR\r>"}});
  EXPECT_EQ(protocol_.VPVerifyInfo(&differences), kPartlyDone);
  // A setting that cannot be read back gets nullopt as its held value, and the result is
  // kPartlyDone rather than a failure code.
  EXPECT_EQ(differences, (std::vector<SettingDifference>{{"wake", "60", std::nullopt}}));
  EXPECT_TRUE(Logged("VPVerifyInfo: wake: \"60\" could not be read back"));
}

}  // namespace
}  // namespace vorobsl
