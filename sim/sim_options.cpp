/*
 * Turns the simulator's command line into SimOptions, and then into the instrument and timing that
 * a run starts from. During parsing, each text option is checked by a CLI11 validator that wraps a
 * "reason" function, which returns "" to accept. After a successful parse, the same conversions
 * run again (model lookup, mode, escape decoding, faults) to fill the options, with their errors
 * ignored. PrepareInstrumentState relies on ParseSimOptions having set options.model. It either
 * loads the state file or builds a new instrument, storing the serial and name as the settings
 * "sn" and "i".
 */
#include "sim/sim_options.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <vector>

#include "sim/bsl_frame.h"
#include "sim/state_file.h"

namespace vorobsl::sim {

namespace {

constexpr const char* kDescription =
    "Acts as one instrument on a new pseudo-terminal, whose path is the first line printed,\n"
    "until SIGTERM or SIGINT.";

// A validator from a check that returns the reason for refusing a value, or "".
CLI::Validator Check(std::string (*reason)(const std::string&)) {
  // CLI11 treats a non-empty returned string as the refusal message. The empty description and
  // name add nothing to the help text.
  return CLI::Validator([reason](std::string& value) { return reason(value); }, "", "");
}

std::string ModelReason(const std::string& name) {
  // FindSimModel answers null for a name it does not know. The help text says letter case does not
  // matter, and that lookup is left to it.
  return FindSimModel(name) != nullptr ? "" : "unknown model \"" + name + "\"";
}

std::string VersionReason(const std::string& text) {
  return IsVersionText(text) ? "" : "wants X.YZ, such as 2.04";
}

std::string ModeReason(const std::string& name) {
  // Parsed only to learn whether it parses; the real parse into options->state happens after CLI11
  // has accepted every value.
  SimMode mode;
  return ParseMode(name, &mode) ? "" : "unknown state \"" + name + "\"";
}

std::string EscapeReason(const std::string& text) {
  // The decoded bytes are thrown away here. Only the well-formedness of the escapes matters, and
  // DecodeEscapes's own message becomes the reason.
  std::string bytes;
  std::string error;
  return DecodeEscapes(text, &bytes, &error) ? "" : error;
}

// A new instrument's setting key, given on the command line as what: any
// bytes up to the longest value the model keeps.
bool GiveSetting(const SimOptions& options, const char* key, const char* what,
                 const std::string& value, InstrumentState* state, std::string* error) {
  // An empty value leaves the setting the model gave the new instrument untouched.
  if (value.empty()) return true;
  // A null spec means the model keeps no such setting. The length is counted in decoded bytes, so
  // 'caf\xE9' counts as 4 against spec->maxLength.
  const SettingSpec* spec = FindSetting(*options.model, key);
  if (spec == nullptr || value.size() > spec->maxLength) {
    *error = std::string("a ") + ModelName(*options.model) + " cannot hold the " + what + " \"" +
             value + "\"";
    return false;
  }
  // Replaces the model's default for this key in the new instrument.
  state->settings[key] = value;
  return true;
}

std::string FaultReason(const std::string& spec) {
  FaultSet faults;
  std::string error;
  // A scratch FaultSet: only whether AddFault accepts the text matters here.
  return AddFault(&faults, spec, &error) ? "" : error;
}

}  // namespace

// Returns nothing when the simulator should run; otherwise it returns the exit status.
std::optional<int> ParseSimOptions(int argc, const char* const* argv, SimOptions* options,
                                   std::ostream& out, std::ostream& err) {
  CLI::App app(kDescription, "vorobsl-sim");
  app.set_version_flag("--version", "vorobsl-sim " VOROBSL_VERSION);
  std::string model;
  std::string mode;
  std::string serial;
  std::string name;
  // Collects every repeated --fault, in command-line order.
  std::vector<std::string> faults;
  app.add_option("--model", model,
                 "Tz3k, Tz30, Relaymaster, Tz3 (older firmware), Hygrometer L, TC3 Max, Stoma "
                 "Gauge 40, Isotherm VX, Hygrometer Mk 3B, Solum-TE, Solum Comm Dev (or the model "
                 "code); letter case does not matter")
      ->type_name("NAME")
      ->required()
      ->check(Check(ModelReason));
  // Stays empty unless given; PrepareInstrumentState then uses the model's version.
  app.add_option("--firmware-version", options->version,
                 "the firmware version it runs (default: the model's)")
      ->type_name("X.YZ")
      ->check(Check(VersionReason));
  app.add_option("--state", mode,
                 "app (default), bootloader (waiting for a connection), active-bootloader (a "
                 "connection is open: an interrupted update)")
      ->type_name("MODE")
      ->check(Check(ModeReason));
  app.add_option("--serial", serial,
                 "the serial number a new instrument holds (default: the model's), so that "
                 "instruments side by side differ; \\xHH gives any byte, \\\\ a backslash")
      ->type_name("SN")
      ->check(Check(EscapeReason));
  app.add_option("--name", name,
                 "the name a new logger holds (default: the model's), any bytes up to 8: "
                 "\\xHH gives any byte (--name 'caf\\xE9', a name that is not UTF-8), "
                 "\\\\ a backslash")
      ->type_name("TEXT")
      ->check(Check(EscapeReason));
  // CLI::Range is inclusive: both 0 and 100 are accepted.
  app.add_option("--battery", options->battery, "battery charge, 0 to 100 (default 85)")
      ->type_name("PCT")
      ->check(CLI::Range(0, 100));
  app.add_option(
         "--fault", faults,
         "silence, echo, error[=WORD], mute=WORD, garble=WORD, forget=WORD, "
         "no-bootloader, no-start, dataflash, settings-fail, uninitialized, drop=N, drop=PHASE "
         "(boot, version, erase, program, vectors, restart, restore), drop=cmd:WORD "
         "(a text command), cut=N, cut=PHASE, cut=cmd:WORD (for good), refuse=PHASE "
         "(version, erase, program, vectors), "
         "corrupt[=N], restart-as=MODEL, swap[=X.YZ] (another instrument of the model "
         "answers after the restart); repeat for several")
      ->type_name("NAME[=ARG]")
      ->check(Check(FaultReason));
  app.add_flag("--wire-speed", options->wireSpeed,
               "9600 baud 8N1 character timing and real erase and write times");
  // 0 means a direct line: DeliveredMs then returns the end time unchanged.
  app.add_option("--adapter-latency", options->adapterLatencyMs,
                 "behind a USB serial adapter whose latency timer is MS milliseconds (an FTDI "
                 "chip's default is 16): an answer shorter than its buffer reaches the host at "
                 "the timer's next tick")
      ->type_name("MS")
      ->check(CLI::Range(0, 255));
  app.add_option("--link", options->link, "also make PATH a symbolic link to the pseudo-terminal")
      ->type_name("PATH");
  app.add_option("--state-file", options->stateFile,
                 "start from FILE when it exists, and keep it up to date")
      ->type_name("FILE");
  app.add_flag("--trace", options->trace, "print every exchange on stderr");
  app.add_flag("--totals", options->totals,
               "at exit, print on stdout one JSON line: bytes heard and sent, milliseconds of "
               "work of its own (erasing, programming, checks) and of delays before answers");
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& done) {  // --help, --version
    return app.exit(done, out, err);
  } catch (const CLI::ParseError& error) {
    // Every other parse or validation failure ends with status 2 and a pointer to --help.
    err << "vorobsl-sim: " << error.what() << "\nRun \"vorobsl-sim --help\".\n";
    return 2;
  }
  // Cannot be null: --model is required, and ModelReason has already refused unknown names.
  options->model = FindSimModel(model);
  // Without --state, options->state keeps its kApp default.
  if (!mode.empty()) ParseMode(mode, &options->state);
  std::string ignored;
  // Errors are ignored because EscapeReason has already refused malformed escapes. An empty serial
  // decodes to empty, which later means the model's own.
  DecodeEscapes(serial, &options->serial, &ignored);
  DecodeEscapes(name, &options->name, &ignored);
  // Every fault goes into one FaultSet, in the order given.
  for (const std::string& fault : faults)
    AddFault(&options->faults, fault, &ignored);
  return std::nullopt;
}

bool PrepareInstrumentState(const SimOptions& options, InstrumentState* state, std::string* error) {
  std::error_code ignored;
  // The error_code overload does not throw: a path that cannot be checked is treated as absent,
  // and a new instrument is built.
  if (!options.stateFile.empty() && std::filesystem::exists(options.stateFile, ignored)) {
    if (!LoadStateFile(options.stateFile, state, error)) return false;
    // Compares model pointers. A file holding another model is refused.
    if (state->model != options.model) {
      *error = options.stateFile + " holds a " + ModelName(*state->model) + ", not a " +
               ModelName(*options.model);
      return false;
    }
    // The file wins: the command line's version, mode, battery, serial, name and uninitialized
    // fault are not applied.
    return true;
  }
  // For example, with no --firmware-version on a model whose own version is 2.03, the new
  // instrument runs 2.03.
  const std::string version = options.version.empty() ? options.model->version : options.version;
  *state =
      MakeInstrumentState(*options.model, version, options.state, options.faults.uninitialized);
  // Applied after MakeInstrumentState, which takes no battery level.
  state->battery = options.battery;
  // The && stops at the first refusal, so error names the serial number before the name is ever
  // tried.
  return GiveSetting(options, "sn", "serial number", options.serial, state, error) &&
         GiveSetting(options, "i", "name", options.name, state, error);
}

SimTiming TimingFor(const SimOptions& options) {
  // The adapter latency is applied on top of either timing.
  SimTiming timing = options.wireSpeed ? WireTiming() : QuickTiming();
  timing.adapterLatencyMs = options.adapterLatencyMs;
  return timing;
}

bool DecodeEscapes(const std::string& text, std::string* bytes, std::string* error) {
  std::string decoded;
  for (size_t at = 0; at < text.size(); ++at) {
    // A backslash that ends the text is copied as it is: "ab\" stays "ab\".
    if (text[at] != '\\' || at + 1 == text.size()) {
      decoded += text[at];
    } else if (text[at + 1] == '\\') {
      decoded += '\\';
      ++at;
    } else if (text[at + 1] == 'x') {
      uint32_t byte = 0;
      // Needs four characters from at: the backslash, x, and two digits. "\x4" at the end has only
      // three and is refused.
      if (text.size() - at < 4 || !ParseHex(text.substr(at + 2, 2), 2, &byte)) {
        *error = "\\x wants two hexadecimal digits: \\x41 is A";
        return false;
      }
      decoded += static_cast<char>(byte);
      // Skips the x and both digits; the loop's ++at then moves past the last one.
      at += 3;
    } else {
      // Any other escape keeps its backslash, and the next character is copied on the next pass,
      // so "\n" stays two characters.
      decoded += text[at];
    }
  }
  *bytes = std::move(decoded);
  // bytes is written only on success; after a failure it keeps what it held before.
  return true;
}

}  // namespace vorobsl::sim
