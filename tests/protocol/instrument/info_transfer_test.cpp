// GetInstInfo and SetInstInfo against a scripted bench instrument.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/result_codes.h"
#include "protocol/instrument/voro_protocol.h"
#include "tests/protocol/instrument/protocol_fixture.h"

namespace vorobsl {
namespace {

// How the bench instruments answer a "get": the value on a line of its own.
std::string Value(const std::string& value) {
  // A "get" answer here is CR LF, the value, CR LF, then the ">" prompt that ends the reply.
  return "\r\n" + value + "\r\n>";
}

class InfoTransferTest : public ProtocolTest {
 protected:
  // Every test talks to a Hygrometer L, a model that needs the service login, so the connect
  // writes two commands.
  void SetUp() override { Connect("HYGRL 1.18"); }
  // The commands written after the connect.
  std::vector<std::string> Sent() const {
    const std::vector<std::string>& all = line_.Writes();
    // Skips exactly those two connect writes ("get -ver" and the login); with a model that has no
    // login this would drop a real command.
    return {all.begin() + 2, all.end()};
  }
};

TEST_F(InfoTransferTest, ReadsTheSelectionInItsOrder) {
  Play({{"get -lang\r", Value("5")},
        {"get -sn\r", Value("HL-0042")},
        {"get -contr\r", Value("12")},
        {"get -fvals\r", Value("1 2 3")},
        {"get -uvals\r", Value("4 5 6")}});
  // Mask 0x7A selects the five settings scripted above, which are requested in the order lang, sn,
  // contr, fvals, uvals; the mask itself is kept in info.flags.
  EXPECT_EQ(protocol_.GetInstInfo(0x7A), 1);
  EXPECT_TRUE(line_.ScriptDone());
  const InstrumentInfo& info = protocol_.info;
  EXPECT_EQ(info.flags, 0x7Au);
  // The type comes from the identification given at connect, not from any request.
  EXPECT_EQ(info.type, kModelHygrometerL);
  EXPECT_EQ(info.lang, 5);
  EXPECT_STREQ(info.sn, "HL-0042");
  EXPECT_EQ(info.contr, 12);
  EXPECT_STREQ(info.fvals, "1 2 3");
  EXPECT_STREQ(info.uvals, "4 5 6");
  EXPECT_TRUE(Logged("GetInstInfo found device language \"5\" (0 ms)"));
  EXPECT_TRUE(Logged("GetInstInfo found device serial number \"HL-0042\" (0 ms)"));
  EXPECT_TRUE(Logged("GetInstInfo found contrast setting \"12\" (0 ms)"));
}

TEST_F(InfoTransferTest, ConfigIsReadBeforeTheAdcCalibration) {
  Play({{"get -config\r", Value("C1")}, {"get -adccal\r", Value("A B C")}});
  // Mask 0xC00 asks for config and adccal, and config has to be asked first or the script does not
  // match.
  EXPECT_EQ(protocol_.GetInstInfo(0xC00), 1);
  EXPECT_TRUE(line_.ScriptDone());
  EXPECT_STREQ(protocol_.info.config, "C1");
  EXPECT_STREQ(protocol_.info.adccal, "A B C");
}

TEST_F(InfoTransferTest, AnInstrumentWithoutSerialNumberIsAskedFiveTimes) {
  std::strcpy(protocol_.info.sn, "OLD");
  protocol_.info.flags = kInfoSerialNumber;
  // The prompt where the number should be, or the empty answer.
  Play({{"get -sn\r", ">"},
        {"get -sn\r", "\r\r>"},
        {"get -sn\r", ">"},
        {"get -sn\r", ">"},
        {"get -sn\r", ">"}});
  // Five empty answers to "get -sn" use up every try: the stale "OLD" is cleared, the serial
  // number bit is dropped from info.flags, and the call returns kEmptyName rather than a partial
  // result.
  EXPECT_EQ(protocol_.GetInstInfo(0x7402), kEmptyName);
  EXPECT_TRUE(line_.ScriptDone());
  EXPECT_STREQ(protocol_.info.sn, "");
  EXPECT_EQ(protocol_.info.flags & kInfoSerialNumber, 0u);
  EXPECT_TRUE(Logged("GetInstInfo could not collect all settings"));
}

TEST_F(InfoTransferTest, AFailedSettingMakesTheReadPartialUnlessItWasTheLast) {
  struct Case {
    const char* name;
    Script script;
    int expected;
  };
  // A failed setting followed by a good one gives kPartlyDone; when the failure is the last
  // setting read, its own error code becomes the result. The echo case stops before "get -contr"
  // is sent, so the script holds only one command.
  const Case cases[] = {
      {"no digits, then a good one",
       {{"get -lang\r", Value("abc")}, {"get -contr\r", Value("7")}},
       kPartlyDone},
      {"good, then no digits",
       {{"get -lang\r", Value("5")}, {"get -contr\r", Value("abc")}},
       kNotUnderstood},
      // An echo ends the read at once.
      {"echo", {{"get -lang\r", "get -lang\r>"}}, kEchoedCommand},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Play(c.script);
    EXPECT_EQ(protocol_.GetInstInfo(kInfoLanguage | kInfoContrast), c.expected);
    EXPECT_TRUE(line_.ScriptDone());
  }
}

TEST_F(InfoTransferTest, WritesTheSerialNumberFirst) {
  InstrumentInfo& info = protocol_.info;
  std::strcpy(info.sn, "HL-0042");
  info.lang = 5;
  info.contr = 12;
  std::strcpy(info.fvals, "1 2 3");
  std::strcpy(info.uvals, "4 5 6");
  Play({{"set -sn HL-0042\r", Value("OK")},
        {"set -lang 5\r", Value("OK")},
        {"set -contr 12\r", Value("OK")},
        {"set -fvals 1 2 3\r", Value("OK")},
        {"set -uvals 4 5 6\r", Value("done")}});  // not confirmed, but no failure
  // The sets go sn first and then lang, contr, fvals, uvals, although the gets ask for lang before
  // sn. The unconfirmed uvals gets no "set" log line and still leaves the result at 1.
  EXPECT_EQ(protocol_.SetInstInfo(0x7A), 1);
  EXPECT_TRUE(line_.ScriptDone());
  EXPECT_TRUE(Logged("SetInstInfo set device serial number to \"HL-0042\" (0 ms)"));
  EXPECT_TRUE(Logged("SetInstInfo set device contrast to \"12\" (0 ms)"));
  EXPECT_TRUE(Logged("SetInstInfo set fvals to \"1 2 3\" (0 ms)"));
  EXPECT_FALSE(capture_.Contains("SetInstInfo set uvals"));
}

TEST_F(InfoTransferTest, NothingToWrite) {
  // A zero mask does nothing and returns 0 in both directions, with a log line naming the misuse.
  EXPECT_EQ(protocol_.SetInstInfo(0), 0);
  EXPECT_TRUE(Logged("SetInstInfo should be called with non-zero flags"));
  EXPECT_EQ(protocol_.GetInstInfo(0), 0);
  EXPECT_TRUE(Logged("GetInstInfo should be called with non-zero flags"));
  // The type and the interval are never written.
  EXPECT_EQ(protocol_.SetInstInfo(kInfoInterval | kInfoType), 1);
  // Those two bits alone count as success (1) while nothing at all is sent.
  EXPECT_TRUE(Sent().empty());
}

TEST_F(InfoTransferTest, ARefusedSerialNumber) {
  std::strcpy(protocol_.info.sn, "HL-0042");
  // Each refusal is retried, three sends in all, before the setting counts as not written.
  for (int i = 0; i < 3; ++i)
    line_.Expect("set -sn HL-0042\r").Reply("\r\nERROR\r\n>");
  EXPECT_EQ(protocol_.SetInstInfo(kInfoSerialNumber), kCannotWrite);
  EXPECT_TRUE(Logged("SetInstInfo could not store all settings"));
}

TEST_F(InfoTransferTest, AValueHoldingAControlCharacterIsNotSent) {
  std::strcpy(protocol_.info.fvals, "1 2\r\nset -sn X");
  protocol_.info.contr = 3;
  line_.Expect("set -contr 3\r").Reply(Value("OK"));
  // Each command here ends with a CR, so the CR LF inside fvals would end the line early; fvals is
  // withheld while contr, sent first, still goes out. Since fvals was the last setting, its
  // refusal gives the result kUnsendableValue.
  EXPECT_EQ(protocol_.SetInstInfo(kInfoContrast | kInfoFvals), kUnsendableValue);
  EXPECT_TRUE(line_.ScriptDone());
  // Only the contr command went out after the connect.
  EXPECT_EQ(Sent().size(), 1u);
  EXPECT_TRUE(Logged("SetInstInfo will not send fvals: its value holds a control character"));

  // Refused first, with a setting after it: partly done.
  line_.Expect("set -uvals 9\r").Reply(Value("OK"));
  std::strcpy(protocol_.info.uvals, "9");
  // Now the refused fvals is followed by a uvals that succeeds, so the same refusal only makes the
  // result kPartlyDone.
  EXPECT_EQ(protocol_.SetInstInfo(kInfoFvals | kInfoUvals), kPartlyDone);
  EXPECT_TRUE(line_.ScriptDone());
}

}  // namespace
}  // namespace vorobsl
