// How a flag stored as text reads: one table for both windows' stores, so
// that a hand-made entry means the same to the Qt window and the Win32 one.
#pragma once

namespace vorobsl::testing {

struct StoredFlagCase {
  const char* text;
  bool on;
};

inline constexpr StoredFlagCase kStoredFlagCases[] = {
    {"1", true},      {"0", false},  {"", false}, {"true", true}, {"false", false},
    {"FALSE", false}, {"yes", true}, {"2", true}, {"no", true},
};

}  // namespace vorobsl::testing
