/*
 * Picks the clock that timing calls read, trying the calling thread's own clock first, then the
 * process-wide one, then the system's. HostMilliseconds and HostCalendarTime make that choice
 * again on each call.
 */
#include "host/clock.h"

namespace vorobsl {

namespace {

HostClock* gClock = nullptr;  // null: the system clock
// Set per thread, so setting it changes only the calling thread's choice, and it outranks gClock.
thread_local HostClock* tClock = nullptr;

}  // namespace

HostClock& HostCurrentClock() {
  if (tClock != nullptr) return *tClock;
  return gClock != nullptr ? *gClock : HostSystemClock();
}

void HostSetClock(HostClock* clock) {
  gClock = clock;
}

void HostSetThreadClock(HostClock* clock) {
  tClock = clock;
}

HostClock* HostThreadClock() {
  return tClock;
}

uint32_t HostMilliseconds() {
  return HostCurrentClock().Milliseconds();
}

std::time_t HostCalendarTime() {
  return HostCurrentClock().CalendarTime();
}

}  // namespace vorobsl
