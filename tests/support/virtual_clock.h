// A clock for tests: sleeping advances time at once, so the protocol's waits of
// seconds cost nothing, and "now" is whatever the test says. Handed to what
// it times (an engine's context, a line, a log).
#pragma once

#include <cstdint>
#include <ctime>
#include <vector>

#include "host/clock.h"

namespace vorobsl::testing {

class VirtualClock final : public HostClock {
 public:
  uint32_t Milliseconds() override { return now_; }
  bool Precise() override { return precise_; }
  void Sleep(uint32_t ms) override {
    now_ += ms;
    slept_ += ms;
    if (recordSleeps_) sleeps_.push_back(ms);
  }
  std::time_t CalendarTime() override { return calendarBase_ + now_ / 1000; }

  void Advance(uint32_t ms) { now_ += ms; }
  void SetNow(uint32_t ms) { now_ = ms; }
  void SetCalendarTime(std::time_t t) { calendarBase_ = t - now_ / 1000; }
  void SetPrecise(bool precise) { precise_ = precise; }
  uint64_t SleptMs() const { return slept_; }
  // Every sleep from now on, in order, for tests of how a wait paces itself.
  void RecordSleeps() { recordSleeps_ = true; }
  const std::vector<uint32_t>& Sleeps() const { return sleeps_; }

 private:
  uint32_t now_ = 1000;
  uint64_t slept_ = 0;
  bool precise_ = true;
  bool recordSleeps_ = false;
  std::vector<uint32_t> sleeps_;
  std::time_t calendarBase_ = 1796036703;  // 2026-11-30 11:05:03 UTC
};

}  // namespace vorobsl::testing
