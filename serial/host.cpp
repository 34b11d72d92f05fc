/*
 * Supplies the system clock on CLOCK_MONOTONIC and keeps the clock and the pump in file-level
 * state. HostSetClock and HostSetPump replace them, and every other call reads whichever one is
 * installed at call time.
 */
#include "serial/host.h"

#include <time.h>

#include <utility>

namespace vorobsl {

namespace {

class SystemClock final : public HostClock {
 public:
  uint32_t Milliseconds() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    // Cutting to 32 bits wraps about every 49.7 days, which the callers' unsigned subtraction
    // tolerates.
    return static_cast<uint32_t>(ms);
  }

  bool Precise() override {
    timespec resolution{};
    return clock_getres(CLOCK_MONOTONIC, &resolution) == 0 && resolution.tv_sec == 0 &&
           resolution.tv_nsec <= 1000000;
  }

  void Sleep(uint32_t ms) override {
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // When a signal interrupts it, nanosleep writes the time still left into left, so the loop
    // sleeps only the rest.
    while (nanosleep(&left, &left) != 0) {
    }
  }

  std::time_t CalendarTime() override { return std::time(nullptr); }
};

SystemClock gSystemClock;
HostClock* gClock = &gSystemClock;
HostPump gPump;

}  // namespace

HostClock& HostCurrentClock() {
  return *gClock;
}

void HostSetClock(HostClock* clock) {
  gClock = clock != nullptr ? clock : &gSystemClock;
}

void HostSetPump(HostPump pump) {
  gPump = std::move(pump);
}

uint32_t HostMilliseconds() {
  return gClock->Milliseconds();
}

void HostWait(uint32_t ms) {
  if (ms < 200) {
    gClock->Sleep(ms);
    return;
  }
  uint32_t start = HostMilliseconds();
  uint32_t remaining = ms;
  for (;;) {
    if (gPump) {
      // The pump may return early, so the time that passed is measured and the wait goes on. For
      // example, with ms 500 and a pump returning after 120, remaining becomes 380.
      gPump(remaining);
    } else {
      gClock->Sleep(remaining);
    }
    const uint32_t now = HostMilliseconds();
    const uint32_t passed = now - start;  // unsigned: survives the clock wrapping
    if (passed >= remaining) return;
    remaining -= passed;
    start = now;
  }
}

std::time_t HostCalendarTime() {
  return gClock->CalendarTime();
}

long HostUtcOffset() {
  const std::time_t now = HostCalendarTime();
  std::tm local{};
  localtime_r(&now, &local);
  std::tm utc{};
  gmtime_r(&now, &utc);
  utc.tm_isdst = 0;  // read the UTC fields back as local standard time
  // mktime reads the UTC fields as local standard time, so now minus asLocal is the standard
  // offset. At UTC+1 asLocal is now-3600, giving 3600; an hour is added while daylight saving is
  // in force.
  const std::time_t asLocal = mktime(&utc);
  return static_cast<long>(now - asLocal) + (local.tm_isdst > 0 ? 3600 : 0);
}

}  // namespace vorobsl
