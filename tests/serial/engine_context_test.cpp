#include "serial/engine_context.h"

#include <gtest/gtest.h>

#include <thread>

#include "host/wait.h"
#include "tests/support/fake_port.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl {
namespace {

using testing::FakeLine;
using testing::VirtualClock;

// Updates side by side each have a context of their own, on threads of their
// own: each one's log line must count only its own pauses, and a plain wait
// is no pause.
TEST(EngineContextTest, PausesAddUpPerContextAndPlainWaitsDoNotCount) {
  VirtualClock clock;
  VirtualClock otherClock;
  EngineContext context({&clock, {}});
  EngineContext other({&otherClock, {}});
  EnginePause(context, 3);
  HostWait(context.clock, 2);
  std::thread beside([&other] { EnginePause(other, 5); });
  beside.join();
  EXPECT_EQ(context.pausedMs, 3u);
  EXPECT_EQ(other.pausedMs, 5u);
  EXPECT_EQ(clock.SleptMs(), 5u);
  EXPECT_EQ(otherClock.SleptMs(), 5u);
}

// Two contexts side by side open their own ports: neither sees the other's line.
TEST(EngineContextTest, EachContextOpensItsOwnDevices) {
  VirtualClock clock;
  FakeLine line(clock);
  FakeLine otherLine(clock);
  EngineContext context(line.Seams());
  EngineContext other(otherLine.Seams());
  ASSERT_EQ(VSMakeDevice(context.devices, "COM3")->Open("COM3"), 1);
  ASSERT_EQ(VSMakeDevice(other.devices, "COM4")->Open("COM4"), 1);
  EXPECT_EQ(line.OpenedName(), "COM3");
  EXPECT_EQ(otherLine.OpenedName(), "COM4");
  EXPECT_EQ(&context.clock, &clock);
}

// Without seams a context runs on the system's clock.
TEST(EngineContextTest, WithoutSeamsTheSystemClockRuns) {
  const EngineContext context;
  EXPECT_EQ(&context.clock, &HostSystemClock());
  EXPECT_FALSE(context.devices);
  EXPECT_FALSE(context.stopRequested);
}

}  // namespace
}  // namespace vorobsl
