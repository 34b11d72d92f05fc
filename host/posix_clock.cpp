// The system clock on POSIX: CLOCK_MONOTONIC and nanosleep.
#include <time.h>

#include "host/clock.h"

namespace vorobsl {

namespace {

class SystemClock final : public HostClock {
 public:
  uint32_t Milliseconds() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // These are milliseconds since the monotonic clock's origin, cut to 32 bits; the value wraps
    // about every 49.7 days, which unsigned subtraction of two readings tolerates.
    const uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
  }

  bool Precise() override {
    timespec resolution{};
    // The clock is precise when its resolution is one millisecond or finer: a 1 ns resolution
    // passes and 10 ms fails.
    return clock_getres(CLOCK_MONOTONIC, &resolution) == 0 && resolution.tv_sec == 0 &&
           resolution.tv_nsec <= 1000000;
  }

  void Sleep(uint32_t ms) override {
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // When a signal interrupts nanosleep, it writes the time still to sleep into left, so the loop
    // sleeps only for the remainder.
    while (nanosleep(&left, &left) != 0) {
    }
  }

  std::time_t CalendarTime() override { return std::time(nullptr); }
};

}  // namespace

HostClock& HostSystemClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace vorobsl
