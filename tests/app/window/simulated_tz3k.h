// The bindings' tests' instrument: a simulated Tz3k on the in-process line,
// in virtual time, offered in the window's port list.
#pragma once

#include <memory>

#include "tests/sim/sim_fixture.h"
#include "tests/support/scripted_port_source.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl::testing {

struct SimulatedTz3k {
  // engine: the window's, which takes the line's clock and ports.
  SimulatedTz3k(ScriptedPortSource& ports, EngineSeams& engine) {
    ports.Add(sim::testing::kPortName, "USB Serial Port", true);
    engine = line.Seams();
  }

  VirtualClock clock;
  const std::unique_ptr<sim::Instrument> instrument = sim::testing::MakeInstrument("Tz3k");
  sim::SimLine line{instrument.get(), sim::testing::kPortName, clock};
};

}  // namespace vorobsl::testing
