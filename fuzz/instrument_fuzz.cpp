// The simulator's command interpreter: an instrument of the model the first
// byte chooses, in the mode the second chooses, hears the host's writes from
// the input, one FuzzStep each (its delay the pause before it; a failed write
// closes the port and opens it again).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_line.h"
#include "sim/instrument.h"
#include "sim/instrument_state.h"
#include "sim/sim_model.h"

using namespace vorobsl::fuzz;
using namespace vorobsl::sim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const auto models = SimModels();
  const SimModel& model = models[input.Byte() % models.size()];
  const auto mode = static_cast<SimMode>(input.Byte() % 3);
  Instrument instrument(MakeInstrumentState(model, model.version, mode, false), FaultSet{},
                        WireTiming());
  // An answer cannot reach the host before it leaves the instrument.
  instrument.SetOutput([](const SimOutput& output) {
    if (static_cast<int32_t>(output.endMs - output.startMs) < 0) std::abort();
  });
  uint32_t now = 1000;
  instrument.PortOpened(now);
  while (!input.Empty()) {
    const FuzzStep step = TakeFuzzStep(&input);
    now += step.delayMs;
    if (step.kind == StepKind::kWriteFails) {
      instrument.PortClosed(now);
      instrument.PortOpened(now);
    }
    instrument.Receive(step.bytes, now);
  }
  instrument.PortClosed(now);
  return 0;
}
