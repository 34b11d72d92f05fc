// The engine session's context: every port record of the session holds it,
// so work on a thread of its own (the window's update) finds the clock and
// port devices its maker handed in, and sessions side by side share nothing.
#include "app/engine_session.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/update_view.h"
#include "app/updater.h"
#include "tests/support/fake_port.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl {
namespace {

struct Maker {
  testing::VirtualClock clock;
  testing::FakeLine line{clock};
};

TEST(EngineSessionTest, EveryPortRecordHoldsTheSessionsContext) {
  const testing::TempDir dir;
  Maker maker;
  EngineSession session(dir.Path().string(), false, kBuiltinFirmware, maker.line.Seams());
  EXPECT_EQ(&session.context.clock, &maker.clock);
  EXPECT_EQ(&session.host.port.context, &session.context);
  ASSERT_NE(session.protocol.link, nullptr);
  EXPECT_EQ(&session.protocol.link->context, &session.context);
  EXPECT_EQ(&session.portRecord.context, &session.context);
}

TEST(EngineSessionTest, ItsWorkOnAnotherThreadFindsWhatItsMakerHandedIn) {
  const testing::TempDir dir;
  Maker first;
  Maker second;
  first.clock.SetNow(5000);
  second.clock.SetNow(9000);
  EngineSession firstSession(dir.Path().string(), false, kBuiltinFirmware, first.line.Seams());
  EngineSession secondSession(dir.Path().string(), false, kBuiltinFirmware, second.line.Seams());

  const auto work = [](EngineSession* session, uint32_t* now) {
    *now = session->host.port.context.clock.Milliseconds();
    VSOpen(&session->host.port, "COM3", 9600);
  };
  uint32_t firstNow = 0;
  uint32_t secondNow = 0;
  std::thread one(work, &firstSession, &firstNow);
  std::thread two(work, &secondSession, &secondNow);
  one.join();
  two.join();
  EXPECT_EQ(firstNow, 5000u);
  EXPECT_EQ(secondNow, 9000u);
  EXPECT_EQ(first.line.Opens(), 1);
  EXPECT_EQ(second.line.Opens(), 1);
}

// Stop() may come from any thread: it reaches the context the update's
// layers look at.
TEST(EngineSessionTest, AStopFromAnotherThreadReachesTheSessionsContext) {
  const testing::TempDir dir;
  Maker maker;
  EngineSession session(dir.Path().string(), false, kBuiltinFirmware, maker.line.Seams());
  QuietView unseen(true);
  Updater updater(session, unseen);
  std::thread stopper([&updater] { updater.Stop(); });
  stopper.join();
  EXPECT_TRUE(session.context.stopRequested);
}

}  // namespace
}  // namespace vorobsl
