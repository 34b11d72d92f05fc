// The test's environment: its variables, and Ctrl-C pressed at its
// terminal (one file per platform).
#pragma once

namespace vorobsl::testing {

// value null removes the variable.
void SetEnvironment(const char* name, const char* value);

// Ctrl-C, as a person at the test's terminal presses it: false where a test
// cannot press it.
bool PressCtrlC();

}  // namespace vorobsl::testing
