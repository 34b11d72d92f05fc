#include "protocol/instrument/settings_file.h"

#include <gtest/gtest.h>

#include <string>

#include "host/result_codes.h"
#include "tests/support/temp_dir.h"

namespace vorobsl {
namespace {

TEST(SettingsFileTest, LinesAreKeyEqualsQuotedValueWithCrLf) {
  std::string file;
  const uint8_t ports[5] = {1, 2, 0, 255, 5};
  AppendSetting(&file, "name", "FIELD42");
  AppendSetting(&file, "padc", -1);
  AppendSetting(&file, "ports", ports);
  EXPECT_EQ(file, "name=\"FIELD42\"\r\npadc=\"-1\"\r\nports=\"1 2 0 255 5\"\r\n");
}

TEST(SettingsFileTest, TextLookups) {
  struct Case {
    const char* name;
    const char* file;
    const char* key;
    size_t capacity;
    bool found;
    const char* value;
  };
  const Case cases[] = {
      {"plain", "a=\"1\"\r\nsn=\"SN-1\"\r\n", "sn", 16, true, "SN-1"},
      {"cut to capacity", "sn=\"ABCDEFGHIJKLMNOPQRST\"\r\n", "sn", 16, true, "ABCDEFGHIJKLMNO"},
      {"empty is not found", "sn=\"\"\r\n", "sn", 16, false, ""},
      {"no key", "name=\"X\"\r\n", "sn", 16, false, ""},
      {"no quote after the key", "sn=1\r\n", "sn", 16, false, ""},
      // Keys are whole keys at the start of a line: never found inside a
      // value, inside another key or further along a line.
      {"key inside an earlier value", "name=\"wsn01\"\r\nsn=\"SN-1\"\r\n", "sn", 16, true, "SN-1"},
      {"key inside a value only", "name=\"snow\" \"X\"\r\n", "sn", 16, false, ""},
      {"key that starts a longer key", "snr=\"1\"\r\nsn=\"SN-2\"\r\n", "sn", 16, true, "SN-2"},
      {"key later on a line", "x=\"1\" sn=\"SN-3\"\r\n", "sn", 16, false, ""},
      // A missing closing quote does not pull the next line in.
      {"missing quote", "sn=\"SN-1\r\nwake=\"600\"\r\n", "sn", 16, true, "SN-1"},
      {"missing quote, lone LF", "sn=\"SN-1\nwake=\"600\"\r\n", "sn", 16, true, "SN-1"},
      {"value to the end of the file", "sn=\"SN-1", "sn", 16, true, "SN-1"},
      // Values are written as held: the quote that closes one is the last on its line.
      {"quotes in the value", "sn=\"T30-\"1\"\"\r\nwake=\"600\"\r\n", "sn", 16, true, "T30-\"1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char value[64] = "stale";
    EXPECT_EQ(LookUpText(c.file, c.key, value, c.capacity), c.found);
    EXPECT_STREQ(value, c.value);
  }
}

TEST(SettingsFileTest, NumberLookups) {
  struct Case {
    const char* file;
    bool found;
    uint32_t value;
  };
  const Case cases[] = {
      {"wake=\"600\"", true, 600},
      {"wake=\" 42\"", true, 42},
      {"wake=\"-1\"", true, 0xFFFFFFFFu},  // written as a signed value
      {"wake=\"x\"", true, 0},             // found, though nothing followed
      {"wake=\"\"", true, 0},
      {"wake=600", false, 7},
      {"padc=\"600\"", false, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    uint32_t value = 7;
    EXPECT_EQ(LookUpNumber(c.file, "wake", &value), c.found);
    EXPECT_EQ(value, c.value);
  }
}

}  // namespace
}  // namespace vorobsl
