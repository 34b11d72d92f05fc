// Host services every layer uses: a millisecond clock, waits that keep the
// window alive, the calendar time and the local time zone offset.
//
// Time comes from one replaceable HostClock so tests run protocol waits of
// seconds in microseconds and can fix "now"; the window reaches the engine only
// through the pump that HostWait calls.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

namespace vorobsl {

class HostClock {
 public:
  virtual ~HostClock() = default;
  // Monotonic milliseconds from an arbitrary origin; compared by unsigned subtraction.
  virtual uint32_t Milliseconds() = 0;
  // False when the clock cannot time milliseconds (VSWait then falls back to a plain wait).
  virtual bool Precise() = 0;
  virtual void Sleep(uint32_t ms) = 0;
  // Seconds since 1970-01-01 00:00 UTC, or -1 when the time cannot be read (errno set).
  virtual std::time_t CalendarTime() = 0;
};

// The clock in force; the system clock unless a test installed another.
HostClock& HostCurrentClock();
// Installs a clock (not owned); null restores the system clock.
void HostSetClock(HostClock* clock);

// The window's event pump: waits up to maxWaitMs for window events, dispatches
// what arrived and returns (early when something was dispatched). Empty restores
// the engine's default, a plain sleep.
using HostPump = std::function<void(uint32_t maxWaitMs)>;
void HostSetPump(HostPump pump);

uint32_t HostMilliseconds();
// Below 200 ms a plain sleep; from 200 ms on the pump runs while we wait.
// Never returns before ms milliseconds have passed.
void HostWait(uint32_t ms);
std::time_t HostCalendarTime();
// Local time minus UTC in seconds, daylight saving included.
long HostUtcOffset();

}  // namespace vorobsl
