// Pins the local time zone (TZ) for the life of the scope, so a test of local
// times means the same on every machine; the previous zone comes back after.
#pragma once

#include <stdlib.h>
#include <time.h>

#include <string>

#include "tests/support/environment.h"

namespace vorobsl::testing {

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    const char* previous = getenv("TZ");
    hadZone_ = previous != nullptr;
    if (hadZone_) previous_ = previous;
    Set(zone);
  }
  ~ScopedTimeZone() {
    if (hadZone_) {
      SetEnvironment("TZ", previous_.c_str());
    } else {
      SetEnvironment("TZ", nullptr);
    }
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  void Set(const char* zone) {
    SetEnvironment("TZ", zone);
    tzset();
  }

 private:
  std::string previous_;
  bool hadZone_ = false;
};

}  // namespace vorobsl::testing
