// Pins the local time zone (TZ) for the life of the scope, so a test of local
// times means the same on every machine; the previous zone comes back after.
#pragma once

#include <stdlib.h>
#include <time.h>

#include <string>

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
      setenv("TZ", previous_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  void Set(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  std::string previous_;
  bool hadZone_ = false;
};

}  // namespace vorobsl::testing
