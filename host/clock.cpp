#include "host/clock.h"

namespace vorobsl {

namespace {

HostClock* gClock = nullptr;  // null: the system clock

}  // namespace

HostClock& HostCurrentClock() {
  return gClock != nullptr ? *gClock : HostSystemClock();
}

void HostSetClock(HostClock* clock) {
  gClock = clock;
}

uint32_t HostMilliseconds() {
  return HostCurrentClock().Milliseconds();
}

std::time_t HostCalendarTime() {
  return HostCurrentClock().CalendarTime();
}

}  // namespace vorobsl
