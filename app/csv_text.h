// Rows of comma-separated values for spreadsheets: the history's and the
// station report's exports.
#pragma once

#include <string>
#include <vector>

namespace vorobsl {

// One row, its fields quoted where RFC 4180 needs it and ended by CR LF. A
// text that a spreadsheet would run as a formula (one starting with =, +, -,
// @, a tab or a carriage return) gets a leading apostrophe, as spreadsheet
// tools recommend, so a logger named "=HYPERLINK(...)" stays a name; a plain
// number ("-21") stays a number.
std::string CsvRow(const std::vector<std::string>& fields);

}  // namespace vorobsl
