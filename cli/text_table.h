// Columns of text for a terminal: each as wide as its widest cell, two blanks
// apart, the first row the header.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace vorobsl::cli {

using Row = std::vector<std::string>;

// A blank cell would shift the columns for a script that splits on blanks: "-".
std::string Cell(const std::string& text);

void PrintTable(const std::vector<Row>& rows, std::ostream& out);

}  // namespace vorobsl::cli
