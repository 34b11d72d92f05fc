// Two spellings of one port on this system (one file per platform): a link
// and the device it names on POSIX, a COM name and its device path on Windows.
#pragma once

#include <string>
#include <utility>

namespace vorobsl::testing {

// Makes what the names need in folder (on POSIX a file and a link to it).
std::pair<std::string, std::string> TwoNamesOfOnePort(const std::string& folder);

}  // namespace vorobsl::testing
