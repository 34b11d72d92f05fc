/*
 * Tests HostWait, which waits a number of milliseconds on a HostClock. VirtualClock records each
 * sleep request. ShortSleeps moves time by at most 30 ms per Sleep. Together they separate a wait
 * that trusts one sleep from one that checks the elapsed time and sleeps again.
 */
#include "host/wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/clock.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl {
namespace {

using testing::VirtualClock;

// A clock whose sleeps end early, as a sleep cut short by the system does:
// each passes at most 30 ms.
class ShortSleeps final : public HostClock {
 public:
  uint32_t Milliseconds() override { return now_; }
  bool Precise() override { return true; }
  void Sleep(uint32_t ms) override {
    // Each call moves time by the smaller of the request and 30 ms; a 1000 ms request advances
    // only 30.
    now_ += std::min<uint32_t>(ms, 30);
    ++sleeps_;
  }
  std::time_t CalendarTime() override { return 0; }
  int sleeps_ = 0;

 private:
  uint32_t now_ = 1000;
};

// A 150 ms wait is made as a single sleep of the full time.
TEST(HostWaitTest, ShortWaitsAreOneSleep) {
  VirtualClock clock;
  clock.RecordSleeps();
  HostWait(clock, 150);
  EXPECT_EQ(clock.Sleeps(), std::vector<uint32_t>{150});
}

TEST(HostWaitTest, LongWaitsSleepUntilTheFullTimeHasPassed) {
  ShortSleeps clock;
  const uint32_t start = clock.Milliseconds();
  HostWait(clock, 1000);
  EXPECT_GE(clock.Milliseconds() - start, 1000u);
  // Elapsed time must reach 1000 ms: 33 sleeps give 990 ms, and the 34th brings it to 1020 ms, so
  // exactly 34 sleeps are taken.
  EXPECT_EQ(clock.sleeps_, 34);
}

TEST(HostWaitTest, ALongWaitOnAClockThatKeepsTimeIsOneSleep) {
  VirtualClock clock;
  clock.RecordSleeps();
  HostWait(clock, 1000);
  EXPECT_EQ(clock.Sleeps(), std::vector<uint32_t>{1000});
}

// On the real clock, the elapsed count after the wait must be at least the 210 ms asked for.
TEST(HostWaitTest, SystemClockNeverReturnsEarly) {
  HostClock& clock = HostSystemClock();
  const uint32_t start = clock.Milliseconds();
  HostWait(clock, 210);
  EXPECT_GE(clock.Milliseconds() - start, 210u);
}

}  // namespace
}  // namespace vorobsl
