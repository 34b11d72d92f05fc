#include "cli/options.h"

#include <cstring>
#include <vector>

#include "app/update_request.h"
#include "protocol/instrument/sendable_value.h"

namespace vorobsl::cli {

namespace {

struct Flag {
  const char* name;
  bool Options::*flag;
};
struct Value {
  const char* name;
  std::string Options::*value;
};

bool ParseCommand(const char* word, Command* command) {
  const struct {
    const char* name;
    Command command;
  } kCommands[] = {{"update", Command::kUpdate},
                   {"ports", Command::kPorts},
                   {"info", Command::kInfo},
                   {"image", Command::kImage}};
  for (const auto& entry : kCommands) {
    if (std::strcmp(word, entry.name) == 0) {
      *command = entry.command;
      return true;
    }
  }
  return false;
}

std::vector<Flag> FlagsOf(Command command) {
  switch (command) {
    case Command::kUpdate:
      return {{"--rep", &Options::rep},
              {"--factory", &Options::factory},
              {"--dont-erase-data", &Options::dontEraseData},
              {"--yes", &Options::yes},
              {"--verbose", &Options::verbose}};
    case Command::kPorts:
      return {{"--all", &Options::all}};
    case Command::kInfo:
      return {{"--verbose", &Options::verbose}};
    default:
      return {};
  }
}

std::vector<Value> ValuesOf(Command command) {
  switch (command) {
    case Command::kUpdate:
      return {{"--port", &Options::port},
              {"--firmware", &Options::firmware},
              {"--new-serial", &Options::newSerial},
              {"--data-dir", &Options::dataDir}};
    case Command::kInfo:
      return {{"--port", &Options::port}, {"--data-dir", &Options::dataDir}};
    default:
      return {};
  }
}

bool Fail(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

bool CheckUpdate(const Options& o, std::string* error) {
  if (o.port.empty()) return Fail(error, "update needs --port PORT");
  if (o.rep && o.factory) return Fail(error, "--rep and --factory exclude each other");
  if (!o.firmware.empty() && !o.rep && !o.factory) {
    return Fail(error, "--firmware needs --rep or --factory");
  }
  if (!o.newSerial.empty() && !o.factory) return Fail(error, "--new-serial needs --factory");
  if (o.dontEraseData && !o.factory) return Fail(error, "--dont-erase-data needs --factory");
  // A serial number goes to the instrument in a "set" command line: it must
  // fit the instrument's field and must not be able to end that line early.
  if (o.newSerial.size() > kNewSerialMax) {
    return Fail(error,
                "--new-serial takes at most " + std::to_string(kNewSerialMax) + " characters");
  }
  if (!IsSendableValue(o.newSerial.c_str())) {
    return Fail(error, "--new-serial must not hold control characters");
  }
  return true;
}

}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error) {
  *options = Options{};
  int i = 1;
  if (i < argc && (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)) {
    options->help = true;
    return true;
  }
  if (i >= argc) return Fail(error, "a command is needed: update, ports, info or image");
  if (!ParseCommand(argv[i], &options->command)) {
    return Fail(error, std::string("unknown command \"") + argv[i] + "\"");
  }
  const std::vector<Flag> flags = FlagsOf(options->command);
  const std::vector<Value> values = ValuesOf(options->command);
  for (++i; i < argc; ++i) {
    const char* word = argv[i];
    if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0) {
      options->help = true;
      return true;
    }
    bool taken = false;
    for (const Flag& f : flags) {
      if (std::strcmp(word, f.name) == 0) {
        options->*f.flag = true;
        taken = true;
      }
    }
    for (const Value& v : values) {
      if (taken || std::strcmp(word, v.name) != 0) continue;
      if (i + 1 >= argc) return Fail(error, std::string(v.name) + " needs a value");
      options->*v.value = argv[++i];
      taken = true;
    }
    if (taken) continue;
    if (options->command == Command::kImage && word[0] != '-' && options->imageFile.empty()) {
      options->imageFile = word;
      continue;
    }
    return Fail(error, std::string("unknown option \"") + word + "\"");
  }
  if (options->command == Command::kUpdate) return CheckUpdate(*options, error);
  if (options->command == Command::kInfo && options->port.empty()) {
    return Fail(error, "info needs --port PORT");
  }
  return true;
}

std::string HelpText(Command command) {
  switch (command) {
    case Command::kUpdate:
      return "usage: vorobsl update --port PORT [--firmware FILE] [--rep | --factory]\n"
             "                      [--new-serial SN] [--dont-erase-data] [--yes]\n"
             "                      [--data-dir DIR] [--verbose]\n"
             "\n"
             "Updates the instrument on PORT with the built-in firmware (or FILE):\n"
             "saves its settings, programs the flash, restarts it and restores them.\n"
             "\n"
             "  --port PORT        ttyUSB0 means /dev/ttyUSB0; a path is used as given\n"
             "  --firmware FILE    a TI-TXT firmware file (needs --rep or --factory)\n"
             "  --rep              repair mode: an instrument whose settings cannot be\n"
             "                     read may still be updated\n"
             "  --factory          repair mode with the factory options below\n"
             "  --new-serial SN    give the instrument this serial number (--factory)\n"
             "  --dont-erase-data  keep the instrument's stored data (--factory)\n"
             "  --yes              answer OK to every question\n"
             "  --data-dir DIR     where the log and the settings file go\n"
             "  --verbose          a verbose log\n"
             "\n"
             "Exit status: 0 updated, 1 the update failed, 2 usage error.\n";
    case Command::kPorts:
      return "usage: vorobsl ports [--all]\n"
             "\n"
             "Lists the serial ports: display name, whether USB, whether in use.\n"
             "  --all   also probe ttyS0..ttyS15\n";
    case Command::kInfo:
      return "usage: vorobsl info --port PORT [--data-dir DIR] [--verbose]\n"
             "\n"
             "Connects to the instrument and prints its model, firmware version and\n"
             "battery, and whether the built-in firmware can update it. Changes nothing.\n";
    case Command::kImage:
      return "usage: vorobsl image [FILE]\n"
             "\n"
             "Describes the built-in firmware image, or a TI-TXT file: title, model,\n"
             "version, length, sections and vectors.\n";
    case Command::kNone:
      break;
  }
  return "usage: vorobsl <command> [options]\n"
         "\n"
         "Commands:\n"
         "  update   update an instrument's firmware\n"
         "  ports    list the serial ports\n"
         "  info     identify the instrument on a port\n"
         "  image    describe a firmware image\n"
         "\n"
         "vorobsl <command> --help tells more.\n";
}

}  // namespace vorobsl::cli
