/*
 * Builds one CSV row: fields that would start a spreadsheet formula get a leading apostrophe,
 * fields holding a comma, quote or line break are wrapped in quotes with inner quotes doubled, and
 * the row ends in CR LF.
 */
#include "app/csv_text.h"

#include <regex>

namespace vorobsl {

namespace {

bool StartsFormula(const std::string& text) {
  if (text.empty() || std::string("=+-@\t\r").find(text[0]) == std::string::npos) return false;
  // Only a bare decimal number is left without the apostrophe: -21 and -2.5 match, but +5 or -x do
  // not match and are prefixed.
  static const std::regex kNumber("-?[0-9]+(\\.[0-9]+)?");
  return !std::regex_match(text, kNumber);
}

std::string CsvField(const std::string& text) {
  // The apostrophe is added before the quoting test, so it ends up inside the quotes; a"b becomes
  // "a""b".
  const std::string field = StartsFormula(text) ? "'" + text : text;
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field)
    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

std::string CsvRow(const std::vector<std::string>& fields) {
  std::string row;
  for (size_t i = 0; i < fields.size(); ++i)
    row += (i > 0 ? "," : "") + CsvField(fields[i]);
  return row + "\r\n";
}

}  // namespace vorobsl
