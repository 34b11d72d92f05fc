#include <stdlib.h>

#include "tests/support/environment.h"

namespace vorobsl::testing {

// The C runtime's own copy, which tzset and getenv read; an empty value removes it.
void SetEnvironment(const char* name, const char* value) {
  _putenv_s(name, value != nullptr ? value : "");
}

}  // namespace vorobsl::testing
