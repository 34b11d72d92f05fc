// The host's clock: monotonic milliseconds for timing, and the calendar time.
//
// Nothing looks a clock up: whoever times or waits is handed one (an engine's
// work through its context, serial/engine_context.h), so tests run protocol
// waits of seconds in microseconds and can fix "now".
#pragma once

#include <cstdint>
#include <ctime>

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

// This machine's clock (one per platform file).
HostClock& HostSystemClock();

}  // namespace vorobsl
