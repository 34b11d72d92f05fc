#include "sim/sim_options.h"

#include <charconv>
#include <filesystem>
#include <string_view>

#include "sim/state_file.h"

namespace vorobsl::sim {

namespace {

constexpr const char* kUsage =
    "usage: vorobsl-sim --model NAME [--version X.YZ] [--state app|bootloader|active-bootloader]\n"
    "                   [--battery PCT] [--fault NAME[=N]]... [--wire-speed] [--link PATH]\n"
    "                   [--state-file FILE] [--trace]\n"
    "\n"
    "Acts as one instrument on a new pseudo-terminal, whose path is the first line printed,\n"
    "until SIGTERM or SIGINT.\n"
    "\n"
    "  --model NAME       Tz3k, Tz30, Relaymaster, Tz3 (older firmware), Hygrometer L,\n"
    "                     TC3 Max, Stoma Gauge 40, Isotherm VX, Hygrometer Mk 3B, Solum-TE,\n"
    "                     Solum Comm Dev (or the model code); letter case does not matter\n"
    "  --version X.YZ     the firmware version it runs (default: the model's)\n"
    "  --state MODE       app (default), bootloader (waiting for a connection),\n"
    "                     active-bootloader (a connection is open: an interrupted update)\n"
    "  --battery PCT      battery charge, 0 to 100 (default 85)\n"
    "  --fault NAME[=N]   silence, echo, error[=WORD], no-bootloader, dataflash,\n"
    "                     settings-fail, uninitialized, drop=N, drop=PHASE (boot, version,\n"
    "                     erase, program, vectors), corrupt[=N]\n"
    "  --wire-speed       9600 baud 8N1 character timing and real erase and write times\n"
    "  --link PATH        also make PATH a symbolic link to the pseudo-terminal\n"
    "  --state-file FILE  start from FILE when it exists, and keep it up to date\n"
    "  --trace            print every exchange on stderr\n";

bool ParsePercent(std::string_view text, int* value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && *value >= 0 &&
         *value <= 100;
}

// Applies an option that takes a value; false with the reason in error.
bool TakeValue(std::string_view name, std::string_view value, SimOptions* options,
               std::string* error) {
  if (name == "--model") {
    options->model = FindSimModel(value);
    if (options->model == nullptr) *error = "unknown model \"" + std::string(value) + "\"";
    return options->model != nullptr;
  }
  if (name == "--version") {
    options->version = std::string(value);
    if (!IsVersionText(value)) *error = "--version wants X.YZ, such as 2.04";
    return IsVersionText(value);
  }
  if (name == "--state") {
    if (!ParseMode(value, &options->state))
      *error = "unknown --state \"" + std::string(value) + "\"";
    return error->empty();
  }
  if (name == "--battery") {
    if (!ParsePercent(value, &options->battery)) *error = "--battery wants 0 to 100";
    return error->empty();
  }
  if (name == "--fault") return AddFault(&options->faults, value, error);
  if (name == "--link") {
    options->link = std::string(value);
    return true;
  }
  if (name == "--state-file") {
    options->stateFile = std::string(value);
    return true;
  }
  *error = "unknown option \"" + std::string(name) + "\"";
  return false;
}

}  // namespace

const char* SimUsage() {
  return kUsage;
}

ParseOutcome ParseSimOptions(int argc, const char* const* argv, SimOptions* options,
                             std::string* error) {
  error->clear();
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") return ParseOutcome::kHelp;
    if (argument == "--wire-speed") {
      options->wireSpeed = true;
      continue;
    }
    if (argument == "--trace") {
      options->trace = true;
      continue;
    }
    // --name=value or --name value
    std::string_view name = argument;
    std::string_view value;
    const size_t equals = argument.find('=');
    if (equals != std::string_view::npos && argument.starts_with("--")) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      *error = "option \"" + std::string(argument) + "\" needs a value";
      return ParseOutcome::kError;
    }
    if (!TakeValue(name, value, options, error)) return ParseOutcome::kError;
  }
  if (options->model == nullptr) {
    *error = "--model is required";
    return ParseOutcome::kError;
  }
  return ParseOutcome::kRun;
}

bool PrepareInstrumentState(const SimOptions& options, InstrumentState* state, std::string* error) {
  std::error_code ignored;
  if (!options.stateFile.empty() && std::filesystem::exists(options.stateFile, ignored)) {
    if (!LoadStateFile(options.stateFile, state, error)) return false;
    if (state->model != options.model) {
      *error = options.stateFile + " holds a " + ModelName(*state->model) + ", not a " +
               ModelName(*options.model);
      return false;
    }
    return true;
  }
  const std::string version = options.version.empty() ? options.model->version : options.version;
  *state =
      MakeInstrumentState(*options.model, version, options.state, options.faults.uninitialized);
  state->battery = options.battery;
  return true;
}

SimTiming TimingFor(const SimOptions& options) {
  return options.wireSpeed ? WireTiming() : QuickTiming();
}

}  // namespace vorobsl::sim
