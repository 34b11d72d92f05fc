/*
 * Checks how a logger is identified. VerCommand sends "get -ver" and decodes the answer into the
 * link's settings: model, name, version, capabilities and newFirmware. An ERROR answer marks an
 * older Tz3, which is then read through the "show" listing that ParseShowCommand parses. Each test
 * scripts the line in order: Expect names the bytes the code must write, and Reply gives the
 * answer. ScriptDone proves every scripted exchange was used and no extra one was needed. Log
 * lines are checked through the capture that the fixture wires into the link.
 */
#include "protocol/logger/identification.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/result_codes.h"
#include "tests/protocol/logger/link_fixture.h"

namespace vorobsl {
namespace {

class IdentificationTest : public LinkTest {
 protected:
  // Every test starts on an open port, because Logged looks messages up under the "COM3" port that
  // OpenPort opens.
  void SetUp() override { OpenPort(); }

  // Queues count identical exchanges in order. Each transmission of the query uses up one of them,
  // so count is exactly how many times the code must ask.
  void ExpectVersionQueries(int count, const std::string& reply) {
    for (int i = 0; i < count; ++i)
      line_.Expect("get -ver\r").Reply(reply);
  }
  // An older Tz3 already found by "get -ver", before its listing is read.
  void OlderTz3() { Identified(kLoggerTz3, 0, 0x331C, false); }

  // A read-only view, so the assertions cannot change the state under test.
  const LoggerSettings& settings() const { return link_.settings; }
};

TEST_F(IdentificationTest, DecodesCurrentFirmwareIdentificationLines) {
  struct Case {
    const char* reply;
    int model;
    const char* name;
    int version;
    uint32_t capabilities;
  };
  // The version text becomes major*100 plus the digits after the point: "1.13" gives 113 and "2.1"
  // gives 210. Tz30 capabilities grow with its version: 1.04 gives 0x7337, 1.10 gives
  // 0x7337|0x440|0x80 = 0x77F7, and 1.13 gives 0x3FBF7. Lower case, an extra leading "\r" and an
  // unknown code are all accepted.
  const Case cases[] = {
      {"\rTZ30 1.13\r>", kLoggerTz30, "Tz30", 113, 0x3FBF7},
      {"\rTZ30 1.10\r>", kLoggerTz30, "Tz30", 110, 0x7337 | 0x440 | 0x80},
      {"\rTZ30 1.04\r>", kLoggerTz30, "Tz30", 104, 0x7337},
      {"\rtz3k 2.04\r>", kLoggerTz3k, "Tz3k", 204, 0x70BE},
      {"\r\rVS 1.09\r>", kLoggerRelaymaster, "Relaymaster", 109, 0x24183},
      {"\rVS 1.05\r>", kLoggerRelaymaster, "Relaymaster", 105, 0x4183},
      {"\rTZ3 1.21\r>", kLoggerTz3, "Tz3", 121, 0x331F},
      {"\rSCD 1.00\r>", kLoggerCommDevice, "Solum Comm Dev", 100, 0x3007},
      {"\rWM 2.1\r>", kLoggerWebmarshal, "Webmarshal", 210, 0x1005},
      {"\rXYZ 3.00\r>", kLoggerUnknown, "Unknown", 300, 0x1005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    // Resets the settings before each case, so no field can pass just because the previous reply
    // already set it.
    link_.settings = LoggerSettings{};
    line_.Expect("get -ver\r").Reply(c.reply);
    ASSERT_EQ(VerCommand(&link_, 1), 1);
    EXPECT_EQ(settings().model, c.model);
    EXPECT_STREQ(settings().modelName, c.name);
    EXPECT_EQ(settings().version, c.version);
    EXPECT_EQ(settings().capabilities, c.capabilities);
    EXPECT_EQ(settings().newFirmware, 1);
  }
  // The log from the first case is still held after the loop. versionText keeps the last decoded
  // line without its line ends and prompt.
  EXPECT_TRUE(Logged("VerCommand found \"TZ30 1.13\" ver 113 (0 ms)"));
  EXPECT_STREQ(settings().versionText, "XYZ 3.00");
}

// A bootloader answer ends the call after one exchange, with no retry. "+" gives kBootloaderActive
// and "\r$" gives kBootloaderWaiting, and one of the two logs error -80.
TEST_F(IdentificationTest, TheBootloaderAnsweringEndsAtOnce) {
  line_.Expect("get -ver\r").Reply("+");
  EXPECT_EQ(VerCommand(&link_, 1), kBootloaderActive);
  line_.Expect("get -ver\r").Reply("\r$");
  EXPECT_EQ(VerCommand(&link_, 1), kBootloaderWaiting);
  EXPECT_TRUE(line_.ScriptDone());
  EXPECT_TRUE(capture_.Contains("VerCommand failed with error -80"));
}

// ERROR is asked three times before the logger is taken as an older Tz3 with version 0 and
// capabilities 0x331C. With the second argument 1, no listing is requested.
TEST_F(IdentificationTest, AnErrorAnswerMeansAnOlderTz3) {
  ExpectVersionQueries(3, "\rERROR\r>");
  ASSERT_EQ(VerCommand(&link_, 1), 1);
  EXPECT_EQ(settings().model, kLoggerTz3);
  EXPECT_STREQ(settings().modelName, "Tz3");
  EXPECT_EQ(settings().newFirmware, 0);
  EXPECT_EQ(settings().capabilities, 0x331Cu);
  EXPECT_EQ(settings().version, 0);
  EXPECT_TRUE(capture_.Contains("VerCommand found Tz3 with old firmware"));
  EXPECT_TRUE(line_.ScriptDone());  // no "show" with noShow 1

  // Asked again, the older logger is read through its listing.
  line_.Expect("show\r").Reply("\rID: BARN7\rVersion: 1.20\rRadio: 2\rWake: 60\rResets: 4\r>");
  // With the second argument 0 and the older Tz3 already known, the call sends only "show" and no
  // "get -ver", then takes the ID and version 1.20 (120) from the listing.
  EXPECT_EQ(VerCommand(&link_, 0), 1);
  EXPECT_STREQ(settings().deviceName, "BARN7");
  EXPECT_EQ(settings().version, 120);
}

// The empty ID makes the listing fail, yet VerCommand still returns 1 with the model kept. The
// failed listing leaves version at -1.
TEST_F(IdentificationTest, AnOlderTz3IsIdentifiedEvenWhenItsListingFails) {
  ExpectVersionQueries(3, "\rERROR\r>");
  line_.Expect("show\r").Reply("\rID: \rVersion: 1.20\r>");
  EXPECT_EQ(VerCommand(&link_, 0), 1);
  EXPECT_EQ(settings().model, kLoggerTz3);
  EXPECT_EQ(settings().version, -1);
  EXPECT_TRUE(line_.ScriptDone());
}

// Default tries send three silent queries within one transaction before giving up with kNoAnswer
// (-21). The identity set beforehand is wiped, including versionText.
TEST_F(IdentificationTest, SilenceFailsAfterOneTransactionAndForgetsTheIdentity) {
  std::strcpy(link_.settings.versionText, "TZ3K 2.04");
  Identified(kLoggerTz3k, 204, 0x70BE);
  for (int i = 0; i < 3; ++i)
    line_.Expect("get -ver\r");
  EXPECT_EQ(VerCommand(&link_, 1), kNoAnswer);
  EXPECT_TRUE(line_.ScriptDone());
  EXPECT_EQ(settings().model, 0);
  EXPECT_EQ(settings().version, 0);
  EXPECT_EQ(settings().newFirmware, 0);
  EXPECT_STREQ(settings().versionText, "");
  EXPECT_TRUE(capture_.Contains("VerCommand failed with error -21"));
}

// With one try per command, silence is retried in later passes: three silent queries, then the
// fourth is answered.
TEST_F(IdentificationTest, WithOneTryPerCommandSilenceIsAskedAgain) {
  link_.tries = 1;
  for (int i = 0; i < 3; ++i)
    line_.Expect("get -ver\r");
  line_.Expect("get -ver\r").Reply("\rTZ3K 2.04\r>");
  EXPECT_EQ(VerCommand(&link_, 1), 1);
  EXPECT_TRUE(line_.ScriptDone());
}

TEST_F(IdentificationTest, BareAnswersDoNotUseUpPassesButTheThirdEnds) {
  // One try per command gives four passes. In the first script, six queries still end in success.
  // In the second, three bare answers end the call with kNotUnderstood.
  link_.tries = 1;  // four passes
  ExpectVersionQueries(2, "x>");
  ExpectVersionQueries(1, ">");
  ExpectVersionQueries(2, "x>");
  ExpectVersionQueries(1, "\rTZ3K 2.04\r>");
  EXPECT_EQ(VerCommand(&link_, 1), 1);
  EXPECT_TRUE(line_.ScriptDone());

  ExpectVersionQueries(1, "\r");
  ExpectVersionQueries(1, ">");
  ExpectVersionQueries(1, "\r");
  EXPECT_EQ(VerCommand(&link_, 1), kNotUnderstood);
  EXPECT_TRUE(line_.ScriptDone());
}

// Four one-character answers "x>", one per pass, end with kEchoedCommand rather than a decoding
// failure.
TEST_F(IdentificationTest, OneCharacterAnswersEndAsAnEcho) {
  link_.tries = 1;
  ExpectVersionQueries(4, "x>");
  EXPECT_EQ(VerCommand(&link_, 1), kEchoedCommand);
  EXPECT_TRUE(line_.ScriptDone());
}

// A line with an unknown code, a line whose version does not parse, and a line with no line end
// before the prompt are each asked again. The raw reply, line ends included, appears in the log.
// Four such answers end with kNotUnderstood.
TEST_F(IdentificationTest, UndecipherableAnswersAreAskedAgainAndFail) {
  link_.tries = 1;
  ExpectVersionQueries(1, "\rhello\r>");
  ExpectVersionQueries(1, "\rTZ3K .x\r>");  // a line without a version
  ExpectVersionQueries(1, "\rTZ3K 2.04>");  // no line end after the line
  ExpectVersionQueries(1, "\rTZ3K 2.04\r>");
  EXPECT_EQ(VerCommand(&link_, 1), 1);
  EXPECT_TRUE(Logged("VerCommand couldn't deciper \"\rhello\r>\" (0 ms)"));

  ExpectVersionQueries(4, "\rhello\r>");
  EXPECT_EQ(VerCommand(&link_, 1), kNotUnderstood);
}

TEST_F(IdentificationTest, ShowListingFillsTheSettings) {
  // The listing is only read for older firmware, so the link is first set up as an older Tz3.
  OlderTz3();
  std::strcpy(link_.settings.serialNumber, "stale");
  line_.Expect("show\r").Reply(
      "\rID: BARN7\rVersion: 1.20\rRadio: 2\rWake: 60\rResets: 4\rTemp: 21\r>");
  // A null identity buffer asks for the whole listing. The labelled lines fill deviceName,
  // versionText and version, radioMode, measureInterval and the link's resetCount. The unknown
  // "Temp" line is ignored, and the stale serial number is cleared.
  EXPECT_EQ(ParseShowCommand(&link_, nullptr), 1);
  EXPECT_STREQ(settings().deviceName, "BARN7");
  EXPECT_STREQ(settings().versionText, "1.20");
  EXPECT_EQ(settings().version, 120);
  EXPECT_EQ(settings().radioMode, 2u);
  EXPECT_EQ(settings().measureInterval, 60u);
  EXPECT_EQ(link_.resetCount, 4);
  EXPECT_STREQ(settings().serialNumber, "");
  EXPECT_TRUE(Logged("ParseShowCommand found BARN7:1.20:2:60:4 (0 ms)"));
}

// Version 1.05 is below 110, so the call stops with kUnsupportedKind before the Radio, Wake and
// Resets lines are read, and those fields keep their earlier values.
TEST_F(IdentificationTest, ShowListingBelowVersion110IsRefusedBeforeTheRest) {
  OlderTz3();
  link_.settings.radioMode = 9;
  link_.settings.measureInterval = 9;
  line_.Expect("show\r").Reply("\rID: OLD\rVersion: 1.05\rRadio: 2\rWake: 60\rResets: 4\r>");
  EXPECT_EQ(ParseShowCommand(&link_, nullptr), kUnsupportedKind);
  EXPECT_EQ(settings().radioMode, 9u);
  EXPECT_EQ(settings().measureInterval, 9u);
  EXPECT_EQ(link_.resetCount, 0);
}

TEST_F(IdentificationTest, ShowListingFailuresForgetWhatWasRead) {
  OlderTz3();
  const std::string listing = "\rID: \rVersion: 1.20\rRadio: x\rWake: 60\rResets: 4\r>";
  line_.Expect("show\r").Reply(listing);
  // The log carries the listing's length and an error mask: 1 for the empty ID plus 4 for the
  // radio mode gives 5.
  EXPECT_EQ(ParseShowCommand(&link_, nullptr), kNotUnderstood);
  // The empty ID (1) and the unreadable radio mode (4).
  EXPECT_TRUE(Logged("ParseShowCommand failed with errors " + std::to_string(listing.size()) +
                     " and 5 (0 ms)"));
  // A failed listing forgets everything it read. Wake 60 parsed, yet measureInterval ends at all
  // ones, version at -1 and radioMode at 0.
  EXPECT_STREQ(settings().deviceName, "");
  EXPECT_STREQ(settings().versionText, "");
  EXPECT_EQ(settings().version, -1);
  EXPECT_EQ(settings().measureInterval, static_cast<uint32_t>(-1));
  EXPECT_EQ(settings().radioMode, 0u);
}

TEST_F(IdentificationTest, ShowIdentityOnlyReadsTheId) {
  OlderTz3();
  std::strcpy(link_.settings.deviceName, "KEEP");
  char identity[9];
  line_.Expect("show\r").Reply("\rID: FIELD42\rVersion: 1.01\r>");
  // With a buffer given, only the ID is read into it: up to eight characters and a terminator.
  // deviceName is left alone, and version 1.01 is not refused.
  EXPECT_EQ(ParseShowCommand(&link_, identity), 1);
  EXPECT_STREQ(identity, "FIELD42");
  EXPECT_STREQ(settings().deviceName, "KEEP");

  line_.Expect("show\r").Reply("\rVersion: 1.20\r>");
  // A listing with no ID line fails and empties the buffer.
  EXPECT_EQ(ParseShowCommand(&link_, identity), kNotUnderstood);
  EXPECT_STREQ(identity, "");
}

// Asked only for the ID, a "show" that fails is still logged as a failed
// listing and leaves no name or version text behind.
TEST_F(IdentificationTest, ShowIdentityThatFailsForgetsTheName) {
  OlderTz3();
  link_.tries = 1;
  std::strcpy(link_.settings.deviceName, "OLDNAME");
  std::strcpy(link_.settings.versionText, "1.20");
  char identity[9] = "x";
  // The read itself fails on a closed port. The failure is logged with -21 and a zero mask, since
  // no line was parsed.
  line_.Expect("show\r").FailRead(kPortClosed);
  EXPECT_EQ(ParseShowCommand(&link_, identity), kNotUnderstood);
  EXPECT_STREQ(identity, "");
  EXPECT_STREQ(settings().deviceName, "");
  EXPECT_STREQ(settings().versionText, "");
  EXPECT_TRUE(Logged("ParseShowCommand failed with errors -21 and 0 (0 ms)"));
}

// A listing without its version line keeps the version known from before:
// it decides whether the listing is read on, and the listing counts as failed.
TEST_F(IdentificationTest, ShowListingWithoutVersionKeepsTheKnownVersion) {
  const std::string listing = "\rID: BARN7\rRadio: 2\rWake: 60\rResets: 4\r>";
  OlderTz3();
  link_.settings.version = 120;
  line_.Expect("show\r").Reply(listing);
  // Version 120 known from before lets the rest be read. The missing version line alone sets mask
  // 2, so the listing fails.
  EXPECT_EQ(ParseShowCommand(&link_, nullptr), kNotUnderstood);
  EXPECT_TRUE(Logged("ParseShowCommand failed with errors " + std::to_string(listing.size()) +
                     " and 2 (0 ms)"));

  // OlderTz3 sets the version back to 0, which is below 110. The listing is then refused before
  // the radio line, and radioMode stays 9.
  OlderTz3();  // nothing known: too old to read on
  link_.settings.radioMode = 9;
  line_.Expect("show\r").Reply(listing);
  EXPECT_EQ(ParseShowCommand(&link_, nullptr), kUnsupportedKind);
  EXPECT_EQ(settings().radioMode, 9u);
}

TEST_F(IdentificationTest, ShowIsOnlyForTheOlderFirmware) {
  Identified(kLoggerTz3k, 204, 0x70BE);
  // Current firmware is refused with kOutOfRange before anything is written, because no exchange
  // is scripted.
  EXPECT_EQ(ParseShowCommand(&link_, nullptr), kOutOfRange);
  EXPECT_TRUE(Logged("ParseShowCommand doesn't work with devices running \"new\" firmware."));
}

// Whatever the instrument sends, every field keeps its size and its terminator.
TEST_F(IdentificationTest, OverlongAnswersNeverOverflowAField) {
  // Four passes: the first three answers cannot be decoded because of an overlong code or version.
  // In the fourth, 99999999999.9 is held at 2147483647 while versionText keeps the full 18
  // characters.
  link_.tries = 1;
  const std::string junk(2040, 'Z');
  ExpectVersionQueries(1, "\r" + junk + " 1.23\r>");
  ExpectVersionQueries(1, "\rABCDEFGHIJKLMNOPQRSTUVWXYZ 1.2\r>");
  ExpectVersionQueries(1, "\rTZ3K " + junk + ".1\r>");
  ExpectVersionQueries(1, "\rTZ3K 99999999999.9\r>");
  EXPECT_EQ(VerCommand(&link_, 1), 1);
  EXPECT_STREQ(settings().versionText, "TZ3K 99999999999.9");
  EXPECT_EQ(settings().version, 2147483647);

  OlderTz3();
  line_.Expect("show\r").Reply("\rID: " + junk + "\r>");
  // The junk ID is cut to eight characters. With version 0 from OlderTz3, the listing is then
  // refused as too old.
  EXPECT_EQ(ParseShowCommand(&link_, nullptr), kUnsupportedKind);
  EXPECT_STREQ(settings().deviceName, "ZZZZZZZZ");
  line_.Expect("show\r").Reply("\rVersion: 1" + junk + "\r>");
  ParseShowCommand(&link_, nullptr);
  EXPECT_LE(std::strlen(settings().versionText), 20u);

  // A listing cut right after a label: its value would lie past the answer's end.
  const std::string head = "\rVersion: 1.20\rWake: 5\r";
  // head is 1+13+1+7+1 = 23 characters, so 179-23-3 = 153 dashes, and "ID:" brings cut to exactly
  // 179. The label ends the text before its value, and the call fails with kNotUnderstood.
  const std::string cut = head + std::string(179 - head.size() - 3, '-') + "ID:";
  ASSERT_EQ(cut.size(), 179u);
  char identity[9];
  line_.Expect("show\r").Reply(cut + "\r>");
  EXPECT_EQ(ParseShowCommand(&link_, identity), kNotUnderstood);
  EXPECT_TRUE(line_.ScriptDone());
}

}  // namespace
}  // namespace vorobsl
