#include "host/wait.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "host/clock.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl {
namespace {

using testing::ScopedVirtualClock;

class ScopedPump {
 public:
  explicit ScopedPump(HostPump pump) { HostSetPump(std::move(pump)); }
  ~ScopedPump() { HostSetPump(nullptr); }
};

TEST(HostWaitTest, ShortWaitsSleepWithoutPumping) {
  ScopedVirtualClock clock;
  int pumps = 0;
  ScopedPump pump([&](uint32_t) { ++pumps; });
  HostWait(150);
  EXPECT_EQ(pumps, 0);
  EXPECT_EQ(clock->SleptMs(), 150u);
}

TEST(HostWaitTest, LongWaitsPumpUntilTheFullTimeHasPassed) {
  ScopedVirtualClock clock;
  int pumps = 0;
  // Events keep arriving: every pump returns after 30 ms, long before it was allowed to wait.
  ScopedPump pump([&](uint32_t maxWaitMs) {
    ++pumps;
    EXPECT_LE(maxWaitMs, 1000u);
    clock->Advance(30);
  });
  const uint32_t start = clock->Milliseconds();
  HostWait(1000);
  EXPECT_GE(clock->Milliseconds() - start, 1000u);
  EXPECT_EQ(pumps, 34);
}

TEST(HostWaitTest, WithoutAPumpALongWaitIsOneSleep) {
  ScopedVirtualClock clock;
  clock->RecordSleeps();
  HostWait(1000);
  EXPECT_EQ(clock->Sleeps(), std::vector<uint32_t>{1000});
}

// Updates side by side each run on a thread of their own: each one's log
// line must count only its own pauses, and a plain wait is no pause.
TEST(HostWaitTest, PausesAddUpPerThreadAndPlainWaitsDoNotCount) {
  const uint64_t before = HostPausedMs();
  HostPause(3);
  HostWait(2);
  std::thread other([] {
    HostPause(5);
    EXPECT_EQ(HostPausedMs(), 5u);
  });
  other.join();
  EXPECT_EQ(HostPausedMs() - before, 3u);
}

// A pump dispatches its own thread's window events: a wait on another thread
// (the window's update) never runs it.
TEST(HostWaitTest, APumpServesOnlyTheThreadThatInstalledIt) {
  ScopedVirtualClock clock;
  int pumps = 0;
  ScopedPump pump([&](uint32_t maxWaitMs) {
    ++pumps;
    clock->Advance(maxWaitMs);
  });
  std::thread other([] { HostWait(1000); });
  other.join();
  EXPECT_EQ(pumps, 0);
  HostWait(1000);
  EXPECT_EQ(pumps, 1);
}

TEST(HostWaitTest, SystemClockNeverReturnsEarly) {
  const uint32_t start = HostMilliseconds();
  HostWait(210);
  EXPECT_GE(HostMilliseconds() - start, 210u);
}

}  // namespace
}  // namespace vorobsl
