// An instrument's text as it is shown: whatever bytes it holds, valid UTF-8
// comes out, and no byte is lost to a replacement character.
#include "app/shown_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/json_report.h"

namespace vorobsl {
namespace {

TEST(ShownTextTest, BytesThatAreNoUtf8TextAndControlCharactersAreShownAsEscapes) {
  struct Case {
    std::string text;
    const char* shown;   // ShownText
    const char* asUtf8;  // Utf8Text
  };
  const Case cases[] = {
      {"FIELD01", "FIELD01", "FIELD01"},
      {"", "", ""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\xa1", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\xa1",
       "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\xa1"},
      {"caf\xe9", "caf\\xE9", "caf\\xE9"},  // Latin-1
      {"\xff", "\\xFF", "\\xFF"},
      {"a\x01"
       "b\n",
       "a\\x01b\\x0A",
       "a\x01"
       "b\n"},
      {"\x7f", "\\x7F", "\x7f"},
      {"\xc2\x85", "\\xC2\\x85", "\xc2\x85"},  // C1's next line
      {"\xc3", "\\xC3", "\\xC3"},              // cut short
      {"\xc3(", "\\xC3(", "\\xC3("},
      {"\xc0\xaf", "\\xC0\\xAF", "\\xC0\\xAF"},                              // an overlong '/'
      {"\xed\xa0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},                // a surrogate
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
      {std::string("a\0b", 3), "a\\x00b", nullptr},
      {"back\\xE9slash", "back\\xE9slash", "back\\xE9slash"},  // text already, left alone
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownText(c.text), c.shown) << c.shown;
    if (c.asUtf8 != nullptr) {
      EXPECT_EQ(Utf8Text(c.text), c.asUtf8) << c.shown;
    }
    EXPECT_EQ(IsValidUtf8(c.text), c.text == Utf8Text(c.text)) << c.shown;
    EXPECT_TRUE(IsValidUtf8(ShownText(c.text))) << c.shown;
    EXPECT_EQ(ShownText(ShownText(c.text)), ShownText(c.text)) << c.shown;
  }
}

// A document holding an instrument's bytes somewhere no one showed them
// (a message quoting its name) still comes out, those bytes escaped.
TEST(ShownTextTest, AJsonDocumentWithBytesThatAreNoUtf8IsWrittenAllTheSame) {
  const nlohmann::json document = {{"text", "Your caf\xe9 was updated.\nDone"},
                                   {"list", {"ok", "\xff"}},
                                   {"settings", {{"n\xe9", 1}}},
                                   {"number", 3}};
  const nlohmann::json read = nlohmann::json::parse(JsonText(document, -1));
  EXPECT_EQ(read["text"], "Your caf\\xE9 was updated.\nDone");
  EXPECT_EQ(read["list"], nlohmann::json({"ok", "\\xFF"}));
  EXPECT_EQ(read["settings"], nlohmann::json({{"n\\xE9", 1}}));
  EXPECT_EQ(read["number"], 3);
  EXPECT_EQ(SettingsJson("name=\"caf\xe9\"\nsn=\"TK\x01\"\n"),
            nlohmann::json({{"name", "caf\\xE9"}, {"sn", "TK\\x01"}}));
}

}  // namespace
}  // namespace vorobsl
