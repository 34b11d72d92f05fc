/*
 * Tests VoroSDI12, which sends each command after a "|" lead-in over the fixture's fake line and
 * parses the sensor's answers into its address, identity, version and calibration fields. Reading
 * the version with ?I! underlies the rest. Settings read the calibration with ?X4! only from
 * version 121 on, and a silent sensor is probed with ?! and asked once more. The tests also cover
 * SDISendCommand's buffer contract, address changes and calibration writes, checking return codes,
 * fields and log lines.
 */
#include "protocol/sdi12/voro_sdi12.h"

#include <gtest/gtest.h>

#include <string>

#include "host/result_codes.h"
#include "tests/protocol/logger/link_fixture.h"

namespace vorobsl {
namespace {

// "?I!" answered by a sensor at address 0: SDI-12 1.3, vendor VOROSENS,
// model SOLUTE, version 1.21, then its own extra.
const std::string kIdentification = "013VOROSENSSOLUTE121A7\r\n";

// Holds one VoroSDI12 that logs into the capture and sends through the fixture's link; the port is
// opened before each test.
class VoroSdi12Test : public LinkTest {
 protected:
  VoroSdi12Test() : sdi_(capture_.Log(), &link_) {}
  void SetUp() override { OpenPort(); }

  // One command after its "|" lead-in.
  testing::FakeLine& Expect(const std::string& command) {
    // Each command is preceded by a separate "|" write, so every expected command here costs two
    // writes on the line.
    return line_.Expect("|").Expect(command);
  }
  bool Logged(const std::string& message) const { return capture_.Has(kSdiModule, message); }
  // Counts exact matches among written commands; used to show a command was never sent.
  int Sent(const std::string& command) const {
    int count = 0;
    for (const std::string& written : line_.Writes())
      count += written == command ? 1 : 0;
    return count;
  }

  VoroSDI12 sdi_;
};

TEST_F(VoroSdi12Test, IdentificationGivesAddressIdentityAndVersion) {
  // Starting from another address shows the address is taken from the answer: the leading 0
  // replaces 7.
  sdi_.address = '7';
  Expect("?I!").Reply(kIdentification);
  EXPECT_EQ(sdi_.SDIGetSensorVersion(), 121);
  EXPECT_EQ(sdi_.address, '0');
  // The identity drops the answer's first three characters (the address and 13) and its line end:
  // 013VOROSENSSOLUTE121A7 gives VOROSENSSOLUTE121A7.
  EXPECT_STREQ(sdi_.identity, "VOROSENSSOLUTE121A7");
  EXPECT_EQ(sdi_.version, 121u);
  EXPECT_TRUE(line_.ScriptDone());
  EXPECT_TRUE(Logged("SDISendCommand sent \"?I!\""));
  EXPECT_TRUE(Logged("SDIGetSensorVersion found sensor info: VOROSENSSOLUTE121A7"));
}

TEST_F(VoroSdi12Test, SettingsReadTheCalibrationFromVersion121On) {
  Expect("?I!").Reply(kIdentification);
  // The calibration answer loses its address and the space after it: 0 abc gives abc.
  Expect("?X4!").Reply("0 abc\r\n");
  EXPECT_EQ(sdi_.SDIGetSensorSettings(), 1);
  EXPECT_STREQ(sdi_.calibration, "abc");
  EXPECT_TRUE(Logged("SDIGetSensorCalibration found calibration \"abc\""));
}

TEST_F(VoroSdi12Test, OlderSensorsHaveNoCalibrationToRead) {
  // With version 120 the settings read still succeeds, but the calibration read returns 0 without
  // sending ?X4!.
  Expect("?I!").Reply("013VOROSENSSOLUTE120\r\n");
  EXPECT_EQ(sdi_.SDIGetSensorSettings(), 1);
  EXPECT_EQ(sdi_.version, 120u);
  EXPECT_EQ(sdi_.SDIGetSensorCalibration(), 0);
  EXPECT_EQ(Sent("?X4!"), 0);
  EXPECT_TRUE(Logged("SDIGetSensorCalibration no calibration for version 120"));
}

// After a silent ?I!, the wrapper sends three more lead-ins and the ?! query; only if a sensor
// answers that is ?I! sent once more.
TEST_F(VoroSdi12Test, ASilentSensorIsLookedForAndAskedOnceMore) {
  struct Case {
    const char* name;
    const char* queryAnswer;   // null: silence
    const char* secondAnswer;  // null: silence; unused when the query is silent
    int expected;
  };
  const Case cases[] = {
      {"answers the second time", "0\r\n", "013VOROSENSSOLUTE121\r\n", 121},
      {"nothing on the bus", nullptr, nullptr, kNoAnswer},
      {"on the bus but silent", "0\r\n", nullptr, kLastAttemptSilent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Expect("?I!");
    line_.Expect("|").Expect("|").Expect("|").Expect("?!");
    if (c.queryAnswer != nullptr) {
      line_.Reply(c.queryAnswer);
      Expect("?I!");
      if (c.secondAnswer != nullptr) line_.Reply(c.secondAnswer);
    }
    EXPECT_EQ(sdi_.SDIGetSensorVersion(), c.expected);
    EXPECT_TRUE(line_.ScriptDone());
    // Negative results are logged together with their code.
    if (c.expected < 0) {
      EXPECT_TRUE(Logged("SDIGetSensorVersion recieved error " + std::to_string(c.expected)));
    }
  }
}

// The log names ?I! once per send, two in all, while the ?! query leaves no SDISendCommand line.
TEST_F(VoroSdi12Test, TheRecoveryShowsTheCommandSentTwice) {
  Expect("?I!");
  line_.Expect("|").Expect("|").Expect("|").Expect("?!").Reply("0\r\n");
  Expect("?I!").Reply(kIdentification);
  EXPECT_EQ(sdi_.SDIGetSensorVersion(), 121);
  const std::string text = capture_.Text();
  size_t count = 0;
  for (size_t at = text.find("SDISendCommand sent \"?I!\""); at != std::string::npos;
       at = text.find("SDISendCommand sent \"?I!\"", at + 1))
    ++count;
  EXPECT_EQ(count, 2u);
  EXPECT_FALSE(capture_.Contains("SDISendCommand sent \"?!\""));
}

// The answer is 01234567 plus CR LF, 10 bytes. The 4-byte buffer takes 3 of them and a terminator,
// capacity drops to 3, and the log counts the 10 - 3 = 7 that did not fit, while the return value
// stays the full 10.
TEST_F(VoroSdi12Test, ASmallBufferGetsWhatFitsAndTheWholeLengthIsReturned) {
  Expect("?I!").Reply("01234567\r\n");
  char answer[4] = "xyz";
  size_t capacity = sizeof answer;
  uint32_t elapsedMs = 0;
  EXPECT_EQ(sdi_.SDISendCommand("?I!", answer, &capacity, &elapsedMs), 10);
  EXPECT_STREQ(answer, "012");
  EXPECT_EQ(capacity, 3u);
  EXPECT_GE(elapsedMs, 25u);  // the lead-in's pause at least
  EXPECT_TRUE(Logged("DeviceCommand got 7 more bytes than expected (?I!)"));
}

// A failed write returns its code and leaves an empty string and zero capacity instead of the
// stale contents.
TEST_F(VoroSdi12Test, AFailureEmptiesTheCallersBuffer) {
  Expect("?I!").FailWrite(kPortClosed);
  char answer[16] = "stale";
  size_t capacity = sizeof answer;
  uint32_t elapsedMs = 0;
  EXPECT_EQ(sdi_.SDISendCommand("?I!", answer, &capacity, &elapsedMs), kPortClosed);
  EXPECT_STREQ(answer, "");
  EXPECT_EQ(capacity, 0u);
  EXPECT_TRUE(Logged("SDISendCommand got unexpected response (-21) from VCommWrite"));
}

// The change counts only when the answer starts with the new address; an answer from 0 gives
// kNotUnderstood and the stored address stays 0.
TEST_F(VoroSdi12Test, AnAddressChangeCountsOnlyWhenTheNewAddressAnswers) {
  Expect("?A1!").Reply("1\r\n");
  EXPECT_EQ(sdi_.SDISetSensorAddress('1'), 1);
  EXPECT_TRUE(Logged("SDISetSensorAddress successfully set sensor address to '1'"));
  Expect("?A1!").Reply("0\r\n");
  EXPECT_EQ(sdi_.SDISetSensorAddress('1'), kNotUnderstood);
  EXPECT_TRUE(Logged("SDISetSensorAddress could not set sensor address to '1'"));
  EXPECT_EQ(sdi_.address, '0');
}

TEST_F(VoroSdi12Test, CalibrationWrites) {
  std::strcpy(sdi_.calibration, "stored");
  Expect("?X5stored!").Reply("0OK\r\n");
  // A null argument writes the calibration already held in the object.
  EXPECT_EQ(sdi_.SDISetSensorCalibration(nullptr), 1);
  EXPECT_TRUE(Logged("SDISetSensorCalibration successfully set sensor calibration to \"stored\""));

  // The longest calibration a sensor reports goes out whole.
  const std::string longest(kSdiCalibrationMax, 'c');
  Expect("?X5" + longest + "!").Reply("0OK\r\n");
  EXPECT_EQ(sdi_.SDISetSensorCalibration(longest.c_str()), 1);

  Expect("?X5given!").Reply("0\r\n");
  EXPECT_EQ(sdi_.SDISetSensorCalibration("given"), kNotUnderstood);
  EXPECT_TRUE(Logged("SDISetSensorCalibration could not set sensor calibration to \"given\""));

  // Nothing goes out for an empty calibration, nor for one that would not fit
  // into the command with its closing "!".
  EXPECT_EQ(sdi_.SDISetSensorCalibration(""), 0);
  EXPECT_TRUE(Logged("SDISetSensorCalibration doesn't have a valid calibration string"));
  EXPECT_EQ(sdi_.SDISetSensorCalibration(std::string(65, 'c').c_str()), kOutOfRange);
  EXPECT_TRUE(line_.ScriptDone());
  // Only the three calibrations sent reach the line, each after its lead-in, so 3 × 2 = 6 writes;
  // the empty and the 65-character calibrations send nothing.
  EXPECT_EQ(line_.Writes().size(), 6u);
}

}  // namespace
}  // namespace vorobsl
