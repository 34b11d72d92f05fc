// Two simulated Tz3ks updated side by side, sharing what updates side by side
// share: one update is stopped mid-way (its own stop, or Ctrl-C) and the
// other runs whole while the first is in flight. Its own stop ends that update
// alone; Ctrl-C ends every one; neither ends an update past its boot request.
// In virtual time, on the test's thread: the second update runs inside the
// first one's status report.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/json_report.h"
#include "app/port_update.h"
#include "host/result_codes.h"
#include "host/signals.h"
#include "tests/sim/sim_fixture.h"
#include "tests/support/environment.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl {
namespace {

// A line that acts once, at the status it waits for, and keeps what it was told.
class ActingLine final : public PortLine {
 public:
  ActingLine(std::string when, std::function<void()> act)
      : when_(std::move(when)), act_(std::move(act)) {}

  void Status(const std::string& text, const InstrumentSeen&) override {
    if (text != when_ || !act_) return;
    const std::function<void()> act = std::move(act_);
    act_ = nullptr;
    act();
  }
  void Progress(int) override {}
  void Say(const std::string& text, bool) override { said.push_back(text); }

  std::vector<std::string> said;

 private:
  const std::string when_;
  std::function<void()> act_;
};

// A Tz3k on a port of its own, with a clock of its own: the other update's
// time does not pass for it.
struct SimulatedPort {
  SimulatedPort(const std::string& port, const std::string& serial)
      : instrument(State(serial), {}, sim::WireTiming()), line(&instrument, port, clock) {}

  static sim::InstrumentState State(const std::string& serial) {
    const sim::SimModel& model = *sim::FindSimModel("Tz3k");
    sim::InstrumentState state =
        sim::MakeInstrumentState(model, model.version, sim::SimMode::kApp, false);
    state.settings["sn"] = serial;
    return state;
  }

  testing::VirtualClock clock;
  sim::Instrument instrument;
  sim::SimLine line;
};

enum class Stopper { kItsOwnStop, kCtrlC };

struct StopCase {
  const char* name;
  Stopper stopper;
  const char* when;  // the first update's status at which it is stopped
  int first;         // the first update's result
  int second;        // the other's, run whole meanwhile
};

// The case's name, not its bytes (with pointers that change from build to
// build), in the test's name as ctest lists it.
void PrintTo(const StopCase& c, std::ostream* out) {
  *out << c.name;
}

class PortUpdateStopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(PortUpdateStopTest, AStopEndsWhatItStopsAndNothingPastTheBootRequest) {
  const StopCase& c = GetParam();
  HostCatchInterrupts();
  testing::TempDir dir;
  SimulatedPort portA("portA", "SN-A");
  SimulatedPort portB("portB", "SN-B");
  SideBySide shared;
  shared.assumeYes = true;
  std::atomic<bool> stopA{false};
  const auto update = [&](const std::string& port) {
    PortUpdate made{dir.Path().string(), false, "", {}};
    made.request.commPortName = port;
    made.request.portText = port;
    return made;
  };
  PortUpdate updateA = update("portA");
  updateA.stop = &stopA;
  const PortUpdate updateB = update("portB");

  std::optional<PortUpdateResult> resultB;
  bool pressed = true;
  ActingLine lineA(c.when, [&] {
    if (c.stopper == Stopper::kItsOwnStop) stopA = true;
    if (c.stopper == Stopper::kCtrlC) pressed = testing::PressCtrlC();
    // The first update's session made its context: the second's is another.
    shared.seams = portB.line.Seams();
    ActingLine lineB("", nullptr);
    resultB = RunPortUpdate(updateB, shared, lineB);
  });
  shared.seams = portA.line.Seams();
  const PortUpdateResult resultA = RunPortUpdate(updateA, shared, lineA);

  if (!pressed) GTEST_SKIP() << "no terminal here to press Ctrl-C at";
  ASSERT_TRUE(resultB.has_value()) << "the other update never ran";
  EXPECT_EQ(resultA.result, c.first) << JsonText(resultA.document, 2);
  EXPECT_EQ(resultB->result, c.second) << JsonText(resultB->document, 2);
  // A stop past the boot request is refused once, said, and the update goes on.
  const bool refused = std::find_if(lineA.said.begin(), lineA.said.end(), [](const auto& text) {
                         return text.rfind("Don't Quit Now!", 0) == 0;
                       }) != lineA.said.end();
  EXPECT_EQ(refused, c.first == 1);
  // Ctrl-C was heard, and taken, by whichever update looked first.
  EXPECT_FALSE(HostTakeInterrupt());
}

INSTANTIATE_TEST_SUITE_P(
    Stops, PortUpdateStopTest,
    ::testing::Values(StopCase{"ItsOwnStopBeforeTheBootRequest", Stopper::kItsOwnStop,
                               "Checking battery power...", kCancelled, 1},
                      StopCase{"ItsOwnStopWhileErasing", Stopper::kItsOwnStop,
                               "Erasing firmware memory...", 1, 1},
                      StopCase{"CtrlCBeforeTheBootRequest", Stopper::kCtrlC,
                               "Checking battery power...", kCancelled, kCancelled},
                      StopCase{"CtrlCWhileErasing", Stopper::kCtrlC, "Erasing firmware memory...",
                               1, kCancelled}),
    [](const ::testing::TestParamInfo<StopCase>& param) { return param.param.name; });

}  // namespace
}  // namespace vorobsl
