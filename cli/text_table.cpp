/*
 * Lays rows out as columns: one pass finds each column's widest cell across rows of any length,
 * the next pads every cell but a row's last to that width plus two blanks.
 */
#include "cli/text_table.h"

#include <algorithm>

namespace vorobsl::cli {

std::string Cell(const std::string& text) {
  return text.empty() ? "-" : text;
}

void PrintTable(const std::vector<Row>& rows, std::ostream& out) {
  std::vector<size_t> widths;
  for (const Row& row : rows) {
    widths.resize(std::max(widths.size(), row.size()), 0);
    for (size_t i = 0; i < row.size(); ++i)
      widths[i] = std::max(widths[i], row[i].size());
  }
  for (const Row& row : rows) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
    }
    // Trailing blanks go; an all-blank line becomes empty, as npos + 1 wraps to 0.
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << "\n";
  }
}

}  // namespace vorobsl::cli
