/*
 * Sets environment variables with setenv, overwriting any value already there, and presses Ctrl-C
 * by raising SIGINT in this process.
 */
#include <signal.h>
#include <stdlib.h>

#include "tests/support/environment.h"

namespace vorobsl::testing {

void SetEnvironment(const char* name, const char* value) {
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

bool PressCtrlC() {
  return raise(SIGINT) == 0;
}

}  // namespace vorobsl::testing
