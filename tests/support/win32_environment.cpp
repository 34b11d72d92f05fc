#include <stdlib.h>

#include "tests/support/environment.h"

namespace vorobsl::testing {

// The C runtime's own copy, which tzset and getenv read; an empty value removes it.
void SetEnvironment(const char* name, const char* value) {
  _putenv_s(name, value != nullptr ? value : "");
}

// Ctrl-C reaches a program through its console, and a test program run by
// ctest (under Wine too) has none to send it through.
bool PressCtrlC() {
  return false;
}

}  // namespace vorobsl::testing
