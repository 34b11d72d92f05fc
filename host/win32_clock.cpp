// The system clock on Windows: the performance counter, the tick count where
// the counter is missing or too slow for milliseconds, and Sleep.
#include <windows.h>

#include "host/clock.h"

namespace vorobsl {

namespace {

// Counter ticks per millisecond; 0 when the counter cannot time milliseconds.
int64_t TicksPerMs() {
  LARGE_INTEGER frequency{};
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart < 1000) return 0;
  return frequency.QuadPart / 1000;
}

class SystemClock final : public HostClock {
 public:
  uint32_t Milliseconds() override {
    LARGE_INTEGER now{};
    if (ticksPerMs_ == 0 || !QueryPerformanceCounter(&now)) return GetTickCount();
    return static_cast<uint32_t>(now.QuadPart / ticksPerMs_);
  }

  bool Precise() override { return ticksPerMs_ != 0; }

  void Sleep(uint32_t ms) override { ::Sleep(ms); }

  std::time_t CalendarTime() override { return std::time(nullptr); }

 private:
  const int64_t ticksPerMs_ = TicksPerMs();
};

}  // namespace

HostClock& HostSystemClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace vorobsl
