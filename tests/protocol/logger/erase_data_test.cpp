/*
 * Tests EraseData, which checks that the connected logger bears the name the link holds before
 * sending yes to erase its data. The fixture identifies a TZ30 named FIELD42. New firmware is
 * checked with the identity query, older firmware through its show listing. When the name differs,
 * nothing is erased and yes is never sent; otherwise the reply to yes decides the result.
 */
#include "protocol/logger/erase_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/result_codes.h"
#include "tests/protocol/logger/link_fixture.h"

namespace vorobsl {
namespace {

class EraseDataTest : public LinkTest {
 protected:
  void SetUp() override {
    OpenPort();
    Identified(kLoggerTz30, 113, 0x3FBF7);
    std::strcpy(link_.settings.deviceName, "FIELD42");
  }
};

TEST_F(EraseDataTest, ConfirmsTheErasureOfTheSameLogger) {
  struct Case {
    const char* reply;
    int result;
  };
  const Case cases[] = {
      {"\rOK\r>", 1},
      {"\rDataFlash FAIL\r>", kDataFlashFail},
      {"\rhuh\r>", kNotUnderstood},
      {nullptr, kDataFlashFail},  // silence
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply ? c.reply : "silence");
    line_.Expect("get -i\r").Reply("\rFIELD42\r>");
    // Silence gets three yes attempts and ends as kDataFlashFail, the same code as a broken flash.
    for (int i = 0; i < (c.reply ? 1 : 3); ++i) {
      line_.Expect("yes\r");
      if (c.reply) line_.Reply(c.reply);
    }
    EXPECT_EQ(EraseData(&link_), c.result);
    EXPECT_TRUE(line_.ScriptDone());
  }
  EXPECT_TRUE(Logged("InitializeDevice erased device data (0 ms)"));
  EXPECT_TRUE(Logged("EraseData failed due to a broken DataFlash (0 ms)"));
  EXPECT_TRUE(Logged("EraseData failed with error -30 (0 ms)"));
}

TEST_F(EraseDataTest, AnotherOrAnUnreadableIdentityIsNotErased) {
  // A different name, or an empty identity while a name is held, gives kIdentityMismatch. The
  // empty case logs error -36.
  line_.Expect("get -i\r").Reply("\rRENAMED\r>");
  EXPECT_EQ(EraseData(&link_), kIdentityMismatch);
  EXPECT_TRUE(Logged("EraseData: Identity mismatch. Class: FIELD42, Device: RENAMED"));

  line_.Expect("get -i\r").Reply("\r\r>");
  EXPECT_EQ(EraseData(&link_), kIdentityMismatch);
  EXPECT_TRUE(Logged("EraseData failed checking the identity of device (error -36)"));
  EXPECT_TRUE(line_.ScriptDone());  // no "yes"
}

// New firmware found in its bootloader with no settings to give back: the
// logger has no name, and none is known for it.
TEST_F(EraseDataTest, ANamelessLoggerIsErasedOnlyWhenNoNameIsKnownForIt) {
  // With no name held, an empty identity matches and the erase goes ahead. A logger that does
  // report a name then mismatches against the empty one.
  link_.settings.deviceName[0] = '\0';
  line_.Expect("get -i\r").Reply("\r\r>");
  line_.Expect("yes\r").Reply("\rOK\r>");
  EXPECT_EQ(EraseData(&link_), 1);
  EXPECT_TRUE(line_.ScriptDone());

  line_.Expect("get -i\r").Reply("\rFIELD42\r>");
  EXPECT_EQ(EraseData(&link_), kIdentityMismatch);
  EXPECT_TRUE(Logged("EraseData: Identity mismatch. Class: , Device: FIELD42"));
  EXPECT_TRUE(line_.ScriptDone());  // no "yes"
}

TEST_F(EraseDataTest, AnOlderLoggerIsCheckedThroughItsListingAndAnswersWithBang) {
  // The false marks old firmware, so the name comes from the ID line of show, and the answer
  // "Erased OK!", with no prompt after it, still counts as success.
  Identified(kLoggerTz3, 170, 0x331C, false);
  line_.Expect("show\r").Reply("\rID: FIELD42\rVersion: 1.70\r>");
  line_.Expect("yes\r").Reply("\rErased OK!");
  EXPECT_EQ(EraseData(&link_), 1);
  EXPECT_TRUE(line_.ScriptDone());
}

}  // namespace
}  // namespace vorobsl
