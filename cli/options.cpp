/*
 * Parses the command line with CLI11 into Options. Exactly one subcommand is required, and each
 * gets its options from shared helpers whose validators refuse empty or option-like values,
 * unknown models, bad counts, dates and serial numbers. After the parse, cross-checks that CLI11
 * cannot express run in order: collecting and de-duplicating the update's ports, then checking
 * that --firmware has its repair flag, where a later mistake overwrites an earlier one. Any
 * mistake is printed as one line and returns kUsageError; help and version return CLI11's own
 * status; success returns no value with command set.
 */
#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>

#include "app/station/port_watch.h"
#include "app/station/station.h"
#include "app/update_history.h"
#include "app/update_request.h"
#include "host/documents.h"
#include "host/key_folder.h"
#include "model/instrument_model.h"
#include "serial/port_device.h"
#include "serial/port_source.h"

namespace vorobsl::cli {

namespace {

constexpr const char* kUpdateExitStatus =
    "Exit status: 0 updated, 1 the update failed or was cancelled, 2 usage error,\n"
    "3 updated but the settings were not all restored or the data folder could not record "
    "it.";

constexpr const char* kAllowPartialHelp =
    "go on when an instrument will not give some of its settings (they are named, and take the "
    "new firmware's defaults); else the update stops before anything is changed";

constexpr const char* kAllowOlderHelp =
    "load the firmware over newer firmware without asking; --yes alone leaves such an "
    "instrument as it is";

// A value that is empty would silently be taken for no option at all, and one
// that is an option ("--firmware --rep") for a file name. (A file whose name
// starts with "--" is given as "./--name".)
const CLI::Validator kNotEmpty(
    [](std::string& value) {
      if (value.empty()) return std::string("an empty value");
      // rfind at position 0 looks only at the start, so "--rep" is refused but "a--b" passes.
      if (value.rfind("--", 0) == 0) return "needs a value, not the option " + value;
      return std::string();
    },
    "", "a value");

const CLI::Validator kSerialNumber(
    [](std::string& value) {
      // The value must pass IsValidNewSerial and not start with "--"; any refusal shows
      // kNewSerialRule.
      return IsValidNewSerial(value) && value.rfind("--", 0) != 0 ? ""
                                                                  : std::string(kNewSerialRule);
    },
    "", "serial number");

// What --port takes, on this system and over the network.
std::string PortHelp() {
  return std::string(SystemPortNameHelp()) +
         "; socket://HOST:PORT and rfc2217://HOST:PORT reach a serial device server";
}

// What --all probes besides the listed ports: "ttyS0..ttyS15", "COM1..COM16".
std::string ProbedPorts() {
  const std::vector<std::string> names = MakeSystemPortSource()->ProbeNames();
  // Empty when the source probes nothing; otherwise the first and last probe names joined by "..".
  return names.empty() ? "" : names.front() + ".." + names.back();
}

// What every command has: --help (CLI11's own) and --version; all but the
// station, --json.
CLI::Option* CommonOptions(CLI::App* command, Options* o, bool json = true) {
  // Set on each command too, so "vorobsl update --version" works.
  command->set_version_flag("--version", "vorobsl " VOROBSL_VERSION);
  // Returns the --json option so that history's --csv can exclude it; the station gets nullptr.
  if (!json) return nullptr;
  return command->add_flag("--json", o->json,
                           "print one JSON document on stdout (its schema: " VOROBSL_SCHEMA_PATH
                           "); progress goes to stderr");
}

CLI::Option* Port(CLI::App* command, Options* o) {
  // Only info uses this required single --port; update's own --port in UpdateOptions is optional
  // and may repeat.
  return command->add_option("--port", o->port, PortHelp())
      ->type_name("PORT")
      ->required()
      ->check(kNotEmpty);
}

void DataDir(CLI::App* command, Options* o, const std::string& help) {
  command->add_option("--data-dir", o->dataDir, help)->type_name("DIR")->check(kNotEmpty);
}

void LogOptions(CLI::App* command, Options* o) {
  DataDir(command, o, "where the log and the settings file go");
  command->add_flag("--verbose", o->verbose, "a verbose log");
}

// The model index (1 to 13) of a name or identification code, in any case.
int ModelIndexNamed(const std::string& text) {
  // std::equal over both ranges also compares lengths, so a prefix never matches a longer name;
  // tolower makes the comparison ignore case.
  const auto same = [&](const char* name) {
    return std::equal(text.begin(), text.end(), name, name + std::strlen(name),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
  };
  // Starts at row 1, so row 0 never matches; kModelUnknown is returned when no row matches by name
  // or by code.
  for (int modelIndex = 1; modelIndex < kInstrumentModelRows; ++modelIndex) {
    const InstrumentModelRow& row = InstrumentModelAt(modelIndex);
    if (same(row.name) || same(row.code)) return modelIndex;
  }
  return kModelUnknown;
}

std::string ModelNames() {
  std::string names;
  for (int modelIndex = 1; modelIndex < kInstrumentModelRows; ++modelIndex)
    names += std::string(modelIndex > 1 ? ", " : "") + InstrumentModelAt(modelIndex).name;
  return names;
}

const CLI::Validator kModel(
    [](std::string& value) {
      return ModelIndexNamed(value) != kModelUnknown
                 ? std::string()
                 : "unknown model \"" + value + "\" (" + ModelNames() + ")";
    },
    "", "model");

const CLI::Validator kCount(
    [](std::string& value) {
      // At most nine digits keeps stoi within int, so "4294967296" is refused before stoi runs;
      // "0" passes the digit test but fails the > 0 test.
      const bool digits = !value.empty() && value.size() < 10 &&
                          value.find_first_not_of("0123456789") == std::string::npos;
      return digits && std::stoi(value) > 0 ? std::string() : "a count from 1 on, not " + value;
    },
    "", "count");

// A folder, or nothing yet: udev makes /dev/serial/by-id with the first
// adapter, and the watch waits for it. A file there would be waited on for ever.
const CLI::Validator kNoOtherThanFolder(
    [](std::string& value) {
      std::error_code error;
      // The error_code overload does not throw: a missing path reports not_found and passes, while
      // a file, or a status that cannot be read, is refused.
      const auto kind = std::filesystem::status(value, error).type();
      return kind == std::filesystem::file_type::not_found ||
                     kind == std::filesystem::file_type::directory
                 ? std::string()
                 : value + " is no folder";
    },
    "", "folder");

const CLI::Validator kDate(
    [](std::string& value) {
      // The text is parsed again after the parse to fill o->since.
      return ParseUtcDate(value)
                 ? std::string()
                 : "\"" + value + "\" is no date: YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS";
    },
    "", "date");

// Whose signatures a firmware file may carry; with require, whether it must carry one.
void SignatureOptions(CLI::App* command, Options* o, bool require) {
  command
      ->add_option("--trusted-key", o->trustedKeys,
                   "trust the minisign public key in FILE too (beside the maker's and those in " +
                       TrustedKeysFolder() + "); may be given again")
      ->type_name("FILE")
      ->check(kNotEmpty);
  // image gets only --trusted-key; update and station also get --require-signed.
  if (!require) return;
  command->add_flag("--require-signed", o->requireSigned,
                    "refuse a firmware file without a signature (FILE.minisig) rather than "
                    "load it with a warning");
}

void StationOptions(CLI::App* station, Options* o, std::vector<std::string>* models) {
  // A folder of port links is Linux's: Windows lists its USB adapters itself.
  if (const char* watchHelp = SystemWatchHelp()) {
    station->add_option("--watch", o->watch, watchHelp)
        ->type_name("DIR")
        ->check(kNotEmpty)
        ->check(kNoOtherThanFolder);
  }
  station->add_option("--firmware", o->firmware, "a TI-TXT firmware file (needs --rep)")
      ->type_name("FILE")
      ->check(kNotEmpty);
  SignatureOptions(station, o, true);
  station->add_flag(
      "--rep", o->rep,
      "repair mode: an instrument whose settings cannot be read may still be updated");
  station
      ->add_option("--models", *models,
                   "update only these models, separated by commas (others are reported and left "
                   "alone)")
      ->type_name("LIST")
      ->delimiter(',')
      ->check(kModel);
  station->add_flag("--force", o->force,
                    "update an instrument that runs the image's version already (else it is "
                    "left alone and reported up to date)");
  station->add_flag("--yes", o->yes,
                    "answer OK to every question (never to a choice between instruments)");
  station->add_flag("--allow-partial-settings", o->allowPartialSettings, kAllowPartialHelp);
  station->add_flag("--allow-older", o->allowOlder, kAllowOlderHelp);
  station
      ->add_option("--report", o->report,
                   "append a JSON line to FILE for each instrument as it ends")
      ->type_name("FILE")
      ->check(kNotEmpty);
  // kCount keeps N at 1 or more.
  station
      ->add_option("--exit-after", o->exitAfter,
                   "end once N instruments have ended (else at Ctrl-C, which lets the updates "
                   "that have left their firmware finish)")
      ->type_name("N")
      ->check(kCount);
  station
      ->add_option("--max-at-once", o->atOnce,
                   "update at most N instruments at once; later ones wait their turn (default " +
                       std::to_string(kDefaultAtOnce) + ")")
      ->type_name("N")
      ->check(kCount);
  LogOptions(station, o);
  station->footer(
      "Exit status: 0 no instrument failed, 1 one or more failed or were cancelled, or the "
      "report\ncould not be written, 2 usage error, 3 none failed but the settings of one or more "
      "were not\nall restored. An instrument's last turn counts: one that failed and was finished "
      "when\nplugged back counts as updated.");
}

void HistoryOptions(CLI::App* history, Options* o, CLI::Option* json, std::string* since) {
  history->add_option("--serial", o->serial, "only the updates of this serial number")
      ->type_name("SN")
      ->check(kNotEmpty);
  history
      ->add_option("--since", *since,
                   "only the updates begun at DATE or later: YYYY-MM-DD or "
                   "YYYY-MM-DDTHH:MM:SS, in UTC as the journal's times")
      ->type_name("DATE")
      ->check(kDate);
  // --csv excludes the --json option passed in, so the two cannot be combined.
  history->add_flag("--csv", o->csv, "print comma-separated values on stdout")->excludes(json);
  DataDir(history, o, "the data folder whose journal to read");
  history->footer("Exit status: 0 listed (also when there is nothing to list), 2 usage error.");
}

void UpdateOptions(CLI::App* update, Options* o, std::string* portsFile) {
  // --port may repeat here; the values collect in o->ports, which CollectPorts extends and checks.
  update
      ->add_option("--port", o->ports,
                   PortHelp() + "; several update their instruments side by side")
      ->type_name("PORT")
      ->check(kNotEmpty);
  update
      ->add_option("--ports-file", *portsFile,
                   "more ports, one a line (blank lines and lines starting with # are skipped)")
      ->type_name("FILE")
      ->check(kNotEmpty);
  update->add_option("--firmware", o->firmware, "a TI-TXT firmware file (needs --rep or --factory)")
      ->type_name("FILE")
      ->check(kNotEmpty);
  SignatureOptions(update, o, true);
  CLI::Option* rep = update->add_flag(
      "--rep", o->rep,
      "repair mode: an instrument whose settings cannot be read may still be updated");
  CLI::Option* factory =
      update->add_flag("--factory", o->factory, "repair mode with the factory options below");
  // --rep and --factory cannot be combined, and the factory-only options below each need
  // --factory.
  rep->excludes(factory);
  update->add_option("--new-serial", o->newSerial, "give the instrument this serial number")
      ->type_name("SN")
      ->check(kSerialNumber)
      ->needs(factory);
  update->add_flag("--dont-erase-data", o->dontEraseData, "keep the instrument's stored data")
      ->needs(factory);
  update->add_flag("--yes", o->yes,
                   "answer OK to every question (never to a choice between instruments)");
  update->add_flag("--allow-partial-settings", o->allowPartialSettings, kAllowPartialHelp);
  update->add_flag("--allow-older", o->allowOlder, kAllowOlderHelp);
  CLI::Option* recover =
      update
          ->add_option("--recover-serial", o->recoverSerial,
                       "an instrument waiting in its bootloader, or running new firmware without "
                       "its identity, is the one of this unfinished update")
          ->type_name("SN")
          ->check(kNotEmpty);
  CLI::Option* settings =
      update
          ->add_option("--settings", o->settingsFile,
                       "an instrument waiting in its bootloader, or running new firmware without "
                       "its identity, gets the settings in FILE")
          ->type_name("FILE")
          ->check(kNotEmpty);
  // Recovering by serial and restoring from a settings file cannot be combined.
  recover->excludes(settings);
  LogOptions(update, o);
  update->footer(kUpdateExitStatus);
}

// The ports of an update, from --port and --ports-file: a mistake, or "".
std::string CollectPorts(const std::string& portsFile, Options* o) {
  if (!portsFile.empty()) {
    std::error_code error;
    // Refused before opening, so a folder gets its own message.
    if (std::filesystem::is_directory(portsFile, error)) {
      return "--ports-file: " + portsFile + " is a folder, not a file of ports";
    }
    std::ifstream file(portsFile);
    if (!file) return "--ports-file: cannot read " + portsFile;
    for (std::string line; std::getline(file, line);) {
      // Trims spaces and tabs at both ends, plus a trailing CR, so a file with CR LF line ends
      // gives clean names. A line of blanks becomes empty: find_first_not_of returns npos and
      // erase(0, npos) clears it, so it is skipped.
      line.erase(0, line.find_first_not_of(" \t"));
      line.erase(line.find_last_not_of(" \t\r") + 1);
      if (!line.empty() && line[0] != '#') o->ports.push_back(line);
    }
  }
  if (o->ports.empty()) return "update needs --port PORT or --ports-file FILE";
  // Each port is checked against every earlier one, so the messages name the earlier port first;
  // SystemPortIdentity catches two names for one device.
  for (size_t i = 0; i < o->ports.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (o->ports[i] == o->ports[j]) return "port " + o->ports[i] + " is given twice";
      // A link (/dev/serial/by-id/...) and its device are one instrument.
      if (SystemPortIdentity(o->ports[i]) == SystemPortIdentity(o->ports[j])) {
        return "ports " + o->ports[j] + " and " + o->ports[i] + " are one port";
      }
    }
  }
  // Options that name a single instrument cannot be used with several ports.
  if (o->ports.size() > 1) {
    // What names one instrument cannot be given to several.
    if (!o->newSerial.empty()) return "--new-serial names one instrument: give one port";
    if (!o->recoverSerial.empty() || !o->settingsFile.empty()) {
      return "--recover-serial and --settings are for one instrument: give one port";
    }
  }
  // The list is non-empty here, as checked above; o->port takes its first entry.
  o->port = o->ports.front();
  return "";
}

// The parser's own words where they are not a user's: an option given twice
// ("--data-dir: At Most 1 required but received 2").
std::string InOurWords(const std::string& mistake) {
  // Only the whole "given more than once" wording is rewritten: match[1] is the option name,
  // giving "--data-dir is given more than once"; any other message passes unchanged.
  static const std::regex kTwice("^(-[^:]+): At Most 1 required but received [0-9]+$");
  std::smatch match;
  if (std::regex_match(mistake, match, kTwice)) return match[1].str() + " is given more than once";
  return mistake;
}

}  // namespace

std::optional<int> ParseOptions(int argc, const char* const* argv, Options* o, std::ostream& out,
                                std::ostream& err) {
  *o = Options{};
  CLI::App app("Updates the firmware of Halvern instruments over a serial port.", "vorobsl");
  app.set_version_flag("--version", "vorobsl " VOROBSL_VERSION);
  // Exactly one command per run.
  app.require_subcommand(1);
  app.footer("vorobsl COMMAND --help lists a command's options; " + ManualOf("vorobsl") +
             " has examples.");

  CLI::App* update = app.add_subcommand(
      "update",
      "update an instrument's firmware: save its settings, program the flash, restart it and "
      "restore them");
  CommonOptions(update, o);
  std::string portsFile;
  UpdateOptions(update, o, &portsFile);

  CLI::App* station = app.add_subcommand(
      "station",
      "watch for instruments being plugged in and update each as it appears, several at once, "
      "with a report line for each");
  CommonOptions(station, o, false);
  std::vector<std::string> models;
  StationOptions(station, o, &models);

  CLI::App* history = app.add_subcommand(
      "history", "list every update the data folder's journal knows, newest first");
  std::string since;
  HistoryOptions(history, o, CommonOptions(history, o), &since);

  CLI::App* ports = app.add_subcommand("ports", "list the serial ports");
  CommonOptions(ports, o);
  // The help text names the probed range, and it is built on every parse whichever command is
  // given.
  ports->add_flag("--all", o->all, "also probe " + ProbedPorts());
  ports->footer("Exit status: 0 listed, 2 usage error.");

  CLI::App* info = app.add_subcommand(
      "info",
      "identify the instrument on a port and say whether the built-in firmware can "
      "update it; changes nothing");
  CommonOptions(info, o);
  Port(info, o);
  LogOptions(info, o);
  info->footer("Exit status: 0 an instrument answered, 1 none did, 2 usage error.");

  CLI::App* image = app.add_subcommand(
      "image",
      "describe the built-in firmware image, or a TI-TXT file: title, model, version, "
      "length, sections, vectors and signature");
  CommonOptions(image, o);
  // A positional FILE; when it is absent imageFile stays empty, which the help calls the built-in
  // image.
  image->add_option("FILE", o->imageFile, "a TI-TXT file (default: the built-in image)")
      ->type_name("")
      ->check(kNotEmpty);
  SignatureOptions(image, o, false);
  image->footer(
      "Exit status: 0 described, 1 it cannot be read or an update would refuse it, 2 usage "
      "error.");

  // A switch given twice is as much a slip as a value given twice.
  for (CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
    // get_expected_max() == 0 picks out flags other than --help; with Throw, a repeated flag fails
    // the parse just as a repeated value does.
    for (CLI::Option* option : command->get_options()) {
      if (option->get_expected_max() == 0 && option->get_name() != "--help")
        option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    }
  }

  std::string mistake;
  try {
    // CLI11 would only say a command is missing.
    if (argc > 1 && argv[1][0] != '-') {
      try {
        app.get_subcommand(argv[1]);
      } catch (const CLI::OptionNotFound&) {
        throw CLI::ParseError("unknown command \"" + std::string(argv[1]) +
                                  "\": update, station, history, ports, info or image",
                              CLI::ExitCodes::ExtrasError);
      }
    }
    app.parse(argc, argv);
    // CollectPorts runs only for update, and the --firmware check on the next line can overwrite
    // its message.
    if (update->parsed()) mistake = CollectPorts(portsFile, o);
    if (update->parsed() && !o->firmware.empty() && !o->rep && !o->factory) {
      mistake = "--firmware needs --rep or --factory";
    }
    if (station->parsed() && !o->firmware.empty() && !o->rep) mistake = "--firmware needs --rep";
    // kModel already accepted each name, so each maps to a real row.
    for (const std::string& model : models)
      o->models.push_back(ModelIndexNamed(model));
    // kDate already accepted the text, so the optional holds a value.
    if (!since.empty()) o->since = *ParseUtcDate(since);
  } catch (const CLI::Success& done) {  // --help, --version
    // app.exit prints the help or version text and returns CLI11's status for it.
    return app.exit(done, out, err);
  } catch (const CLI::ParseError& error) {
    mistake = InOurWords(error.what());
  }
  if (!mistake.empty()) {
    // One line: a script's log shows it whole.
    std::string command;
    // The hint names a command only when argv[1] is exactly one of the six.
    for (const char* name : {"update", "station", "history", "ports", "info", "image"}) {
      if (argc > 1 && std::string(argv[1]) == name) command = std::string(name) + " ";
    }
    err << "vorobsl: " << mistake << " (see vorobsl " << command << "--help)\n";
    return kUsageError;
  }
  // With no mistake exactly one subcommand was parsed; image is what remains at the end of the
  // chain.
  o->command = update->parsed()    ? Command::kUpdate
               : station->parsed() ? Command::kStation
               : history->parsed() ? Command::kHistory
               : ports->parsed()   ? Command::kPorts
               : info->parsed()    ? Command::kInfo
                                   : Command::kImage;
  return std::nullopt;
}

}  // namespace vorobsl::cli
