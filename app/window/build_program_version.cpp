/*
 * Returns the build's file version, or an empty record when the build defines none.
 */
#include "app/window/program_version.h"

namespace vorobsl {

ProgramVersionRecord ReadProgramVersion() {
  constexpr const char* kFileVersion = VOROBSL_FILE_VERSION;
  if (kFileVersion[0] == '\0') return {};
  return {true, kFileVersion};
}

}  // namespace vorobsl
