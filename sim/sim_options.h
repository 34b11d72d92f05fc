// The simulator's command line, and the instrument it describes.
#pragma once

#include <optional>
#include <ostream>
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
  std::string serial;  // empty: the model's own
  std::string name;    // a logger's name (its setting "i"); empty: the model's own
  FaultSet faults;
  bool wireSpeed = false;
  uint32_t adapterLatencyMs = 0;  // behind a USB adapter with this latency timer
  std::string link;
  std::string stateFile;
  bool trace = false;
  bool totals = false;  // at exit, one JSON line of what went over the line (SimTally)
};

// Reads the command line (CLI11) into options. Nothing when the simulator is
// to run; otherwise the exit status to end with: 0 after --help or --version
// (printed on out), 2 after a mistake (said on err).
std::optional<int> ParseSimOptions(int argc, const char* const* argv, SimOptions* options,
                                   std::ostream& out, std::ostream& err);

// The instrument the options describe: the one in the state file when that
// exists (it must be of the same model; the file decides version, mode,
// battery, flash and settings), otherwise a new one, with the serial number
// and name given, whatever bytes they hold (false with a reason when its
// model keeps none or they are longer than it keeps).
bool PrepareInstrumentState(const SimOptions& options, InstrumentState* state, std::string* error);

SimTiming TimingFor(const SimOptions& options);

// text with each "\xHH" as the byte it names and "\\" as one backslash, so
// that a command line can give an instrument any byte; false with a reason
// for a "\x" without two hexadecimal digits.
bool DecodeEscapes(const std::string& text, std::string* bytes, std::string* error);

}  // namespace vorobsl::sim
