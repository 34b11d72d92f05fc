// The simulator's command line, and the instrument it describes.
#pragma once

#include <string>

#include "sim/instrument_state.h"
#include "sim/sim_faults.h"
#include "sim/sim_model.h"
#include "sim/sim_timing.h"

namespace vorobsl::sim {

struct SimOptions {
  const SimModel* model = nullptr;
  std::string version;  // empty: the model's own
  SimMode state = SimMode::kApp;
  int battery = 85;
  FaultSet faults;
  bool wireSpeed = false;
  std::string link;
  std::string stateFile;
  bool trace = false;
};

enum class ParseOutcome { kRun, kHelp, kError };

// Reads argv[1..argc); kError with the reason in error.
ParseOutcome ParseSimOptions(int argc, const char* const* argv, SimOptions* options,
                             std::string* error);
const char* SimUsage();

// The instrument the options describe: the one in the state file when that
// exists (it must be of the same model; the file decides version, mode,
// battery, flash and settings), otherwise a new one.
bool PrepareInstrumentState(const SimOptions& options, InstrumentState* state, std::string* error);

SimTiming TimingFor(const SimOptions& options);

}  // namespace vorobsl::sim
