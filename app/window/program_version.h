// The program's own version record, as About shows it.
#pragma once

#include <optional>
#include <string>

namespace vorobsl {

// Absent, or present with or without its "FileVersion" string.
struct ProgramVersionRecord {
  bool present = false;
  std::optional<std::string> fileVersion;
};

// This program's record. On Linux the build writes it in (the project's
// version); a build given an empty version has none.
ProgramVersionRecord ReadProgramVersion();

}  // namespace vorobsl
