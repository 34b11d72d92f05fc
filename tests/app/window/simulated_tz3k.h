// The bindings' tests' instrument: a simulated Tz3k on the in-process line,
// in virtual time, offered in the window's port list.
#pragma once

#include <memory>

#include "tests/sim/sim_fixture.h"
#include "tests/support/scripted_port_source.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl::testing {

struct SimulatedTz3k {
  explicit SimulatedTz3k(ScriptedPortSource& ports) {
    ports.Add(sim::testing::kPortName, "USB Serial Port", true);
  }

  ScopedVirtualClock clock;
  const std::unique_ptr<sim::Instrument> instrument = sim::testing::MakeInstrument("Tz3k");
  const sim::ScopedSimLine line{instrument.get(), sim::testing::kPortName};
};

}  // namespace vorobsl::testing
