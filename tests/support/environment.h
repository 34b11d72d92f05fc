// Sets or removes one variable of the test's environment (one file per platform).
#pragma once

namespace vorobsl::testing {

// value null removes the variable.
void SetEnvironment(const char* name, const char* value);

}  // namespace vorobsl::testing
