// Rows for spreadsheets: quoting as RFC 4180 has it, and no cell that a
// spreadsheet would run as a formula.
#include "app/csv_text.h"

#include <gtest/gtest.h>

namespace vorobsl {
namespace {

TEST(CsvTextTest, FieldsAreQuotedAndFormulasNeutralised) {
  struct Case {
    const char* field;
    const char* cell;
  };
  const Case cases[] = {
      {"FIELD01", "FIELD01"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"=1+2", "'=1+2"},
      {"+1", "'+1"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"-cmd", "'-cmd"},
      {"\tx", "'\tx"},
      {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
      // Numbers stay numbers.
      {"-21", "-21"},
      {"-1.5", "-1.5"},
      {"2.04", "2.04"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CsvRow({c.field}), std::string(c.cell) + "\r\n") << c.field;
  EXPECT_EQ(CsvRow({"a", "=b", "-3"}), "a,'=b,-3\r\n");
}

}  // namespace
}  // namespace vorobsl
