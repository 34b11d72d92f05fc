#include "cli/options.h"

#include <cstring>
#include <string>

#include "app/update_request.h"

namespace vorobsl::cli {

namespace {

// Which commands take an option.
constexpr unsigned kOnUpdate = 1u << static_cast<unsigned>(Command::kUpdate);
constexpr unsigned kOnPorts = 1u << static_cast<unsigned>(Command::kPorts);
constexpr unsigned kOnInfo = 1u << static_cast<unsigned>(Command::kInfo);
constexpr unsigned kOnImage = 1u << static_cast<unsigned>(Command::kImage);

// One command-line option: where it goes in Options (a flag, or a text with
// the value's name), which commands take it and its line of help.
struct Option {
  const char* name;
  bool Options::*flag;
  std::string Options::*text;
  const char* valueName;
  unsigned commands;
  const char* help;  // lines after the first start with '\n'
};

// In the order the help lists them.
const Option kOptions[] = {
    {"--port", nullptr, &Options::port, "PORT", kOnUpdate | kOnInfo,
     "ttyUSB0 means /dev/ttyUSB0; a path is used as given"},
    {"--firmware", nullptr, &Options::firmware, "FILE", kOnUpdate,
     "a TI-TXT firmware file (needs --rep or --factory)"},
    {"--rep", &Options::rep, nullptr, nullptr, kOnUpdate,
     "repair mode: an instrument whose settings cannot be\nread may still be updated"},
    {"--factory", &Options::factory, nullptr, nullptr, kOnUpdate,
     "repair mode with the factory options below"},
    {"--new-serial", nullptr, &Options::newSerial, "SN", kOnUpdate,
     "give the instrument this serial number (--factory)"},
    {"--dont-erase-data", &Options::dontEraseData, nullptr, nullptr, kOnUpdate,
     "keep the instrument's stored data (--factory)"},
    {"--yes", &Options::yes, nullptr, nullptr, kOnUpdate,
     "answer OK to every question (never to a choice\nbetween instruments)"},
    {"--recover-serial", nullptr, &Options::recoverSerial, "SN", kOnUpdate,
     "an instrument waiting in its bootloader is the\none of this unfinished update"},
    {"--settings", nullptr, &Options::settingsFile, "FILE", kOnUpdate,
     "an instrument waiting in its bootloader gets\nthe settings in FILE"},
    {"--data-dir", nullptr, &Options::dataDir, "DIR", kOnUpdate | kOnInfo,
     "where the log and the settings file go"},
    {"--verbose", &Options::verbose, nullptr, nullptr, kOnUpdate | kOnInfo, "a verbose log"},
    {"--all", &Options::all, nullptr, nullptr, kOnPorts, "also probe ttyS0..ttyS15"},
    {"--json", &Options::json, nullptr, nullptr, kOnUpdate | kOnPorts | kOnInfo | kOnImage,
     "print one JSON document on stdout (the README\nholds its schema); progress goes to stderr"},
};

bool Takes(const Option& option, Command command) {
  return (option.commands & (1u << static_cast<unsigned>(command))) != 0;
}

// The help lines of command's options, their texts starting at column indent.
std::string OptionLines(Command command, size_t indent) {
  std::string lines;
  for (const Option& option : kOptions) {
    if (!Takes(option, command)) continue;
    std::string left = std::string("  ") + option.name;
    if (option.valueName != nullptr) left += std::string(" ") + option.valueName;
    left.resize(indent, ' ');
    std::string help = option.help;
    for (size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1)) {
      help.insert(at + 1, indent, ' ');
    }
    lines += left + help + "\n";
  }
  return lines;
}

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
  if (!o.recoverSerial.empty() && !o.settingsFile.empty()) {
    return Fail(error, "--recover-serial and --settings exclude each other");
  }
  if (!o.newSerial.empty() && !IsValidNewSerial(o.newSerial)) {
    return Fail(error, std::string("--new-serial: ") + kNewSerialRule);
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
  for (++i; i < argc; ++i) {
    const char* word = argv[i];
    if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0) {
      options->help = true;
      return true;
    }
    const Option* option = nullptr;
    for (const Option& candidate : kOptions) {
      if (Takes(candidate, options->command) && std::strcmp(word, candidate.name) == 0) {
        option = &candidate;
      }
    }
    if (option != nullptr && option->flag != nullptr) {
      options->*option->flag = true;
      continue;
    }
    if (option != nullptr) {
      // An empty value would be silently taken for no option at all.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        return Fail(error, std::string(option->name) + " needs a value");
      }
      options->*option->text = argv[++i];
      continue;
    }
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
             "                      [--recover-serial SN | --settings FILE]\n"
             "                      [--data-dir DIR] [--verbose] [--json]\n"
             "\n"
             "Updates the instrument on PORT with the built-in firmware (or FILE):\n"
             "saves its settings, programs the flash, restarts it and restores them.\n"
             "\n" +
             OptionLines(command, 23) +
             "\n"
             "Exit status: 0 updated, 1 the update failed, 2 usage error,\n"
             "3 updated but the settings were not all restored.\n";
    case Command::kPorts:
      return "usage: vorobsl ports [--all] [--json]\n"
             "\n"
             "Lists the serial ports: display name, whether USB, whether in use.\n" +
             OptionLines(command, 10);
    case Command::kInfo:
      return "usage: vorobsl info --port PORT [--data-dir DIR] [--verbose] [--json]\n"
             "\n"
             "Connects to the instrument and prints its model, firmware version and\n"
             "battery, and whether the built-in firmware can update it. Changes nothing.\n" +
             OptionLines(command, 17);
    case Command::kImage:
      return "usage: vorobsl image [FILE] [--json]\n"
             "\n"
             "Describes the built-in firmware image, or a TI-TXT file: title, model,\n"
             "version, length, sections and vectors.\n" +
             OptionLines(command, 10);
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
