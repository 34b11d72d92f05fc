// The engine session's own clock and port devices: the window's update runs
// on a thread of its own and must find what the window's thread was given,
// without another session's thread sharing it.
#include "app/engine_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "host/clock.h"
#include "serial/port_device.h"
#include "tests/support/fake_port.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl {
namespace {

struct Maker {
  testing::VirtualClock clock;
  testing::FakeLine line;
};

// A session made on a thread that has its own clock and port devices.
std::unique_ptr<EngineSession> MakeSession(Maker& maker, const testing::TempDir& dir) {
  HostSetThreadClock(&maker.clock);
  VSSetThreadDeviceFactory([&maker] { return maker.line.MakeDevice(); });
  auto session = std::make_unique<EngineSession>(dir.Path().string(), false);
  HostSetThreadClock(nullptr);
  VSSetThreadDeviceFactory(nullptr);
  return session;
}

TEST(EngineSessionTest, ItsWorkOnAnotherThreadFindsWhatItsMakerWasGiven) {
  const testing::TempDir dir;
  Maker first;
  Maker second;
  first.clock.SetNow(5000);
  second.clock.SetNow(9000);
  const auto firstSession = MakeSession(first, dir);
  const auto secondSession = MakeSession(second, dir);
  EXPECT_EQ(HostThreadClock(), nullptr);

  const auto work = [](const EngineSession& session, uint32_t* now) {
    {
      const EngineSession::ThreadScope scope(session);
      *now = HostMilliseconds();
      VSMakeDevice("COM3")->Open("COM3");
    }
    // Nothing stays behind on the thread.
    EXPECT_EQ(HostThreadClock(), nullptr);
    EXPECT_FALSE(VSThreadDeviceFactory());
  };
  uint32_t firstNow = 0;
  uint32_t secondNow = 0;
  std::thread one(work, std::cref(*firstSession), &firstNow);
  std::thread two(work, std::cref(*secondSession), &secondNow);
  one.join();
  two.join();
  EXPECT_EQ(firstNow, 5000u);
  EXPECT_EQ(secondNow, 9000u);
  EXPECT_EQ(first.line.Opens(), 1);
  EXPECT_EQ(second.line.Opens(), 1);
}

}  // namespace
}  // namespace vorobsl
