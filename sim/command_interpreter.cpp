/*
 * Simulates the application firmware's text commands. InterpretCommand hands each line to Respond,
 * which lets the fault set mute, garble or fail it first, then matches whole commands before the
 * "login ", "boot ", "get -" and "set -" prefixes; the handlers read and change the instrument
 * through the references in FirmwareContext. Answer and Prompt give each family its line ends, and
 * ValidValue decides which setting values are taken.
 */
#include "sim/command_interpreter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "sim/bsl_frame.h"

namespace vorobsl::sim {

namespace {

constexpr const char* kError = "ERROR";
constexpr const char* kUnsupported = "Unsupported";

bool Bench(const SimModel& model) {
  return model.family == Family::kBench;
}

bool OldFirmware(const SimModel& model) {
  return model.family == Family::kOldLogger;
}

std::string Answer(const SimModel& model, std::string_view body) {
  const char* end = Bench(model) ? "\r\n" : "\r";
  // Example: the body "OK" becomes "\r\nOK\r\n>" on a bench instrument and "\rOK\r>" on the
  // others.
  return end + std::string(body) + end + ">";
}

std::string Prompt(const SimModel& model) {
  return Bench(model) ? "\r\n>" : "\r>";
}

bool IsNumber(std::string_view text, int* value) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // A leading '+' is skipped, as from_chars does not take one; a text of only "+" is refused
  // because nothing is left.
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, *value);
  return first != last && error == std::errc() && end == last;
}

// Exactly count integers separated by blanks.
bool ScanIntegers(std::string_view text, int* values, size_t count) {
  size_t found = 0;
  while (!text.empty()) {
    // Blanks are spaces only; runs of them and blanks at either end are passed over.
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const size_t length = std::min(text.find(' '), text.size());
    // A word beyond count, or one that is not a whole integer, fails the scan at once.
    if (found == count || !IsNumber(text.substr(0, length), &values[found])) return false;
    ++found;
    text.remove_prefix(length);
  }
  return found == count;
}

bool IsAdcTable(std::string_view text) {
  int values[11];
  if (!ScanIntegers(text, values, 11)) return false;
  int sum = 0;
  for (int i = 0; i < 10; ++i) {
    if (values[i] < 0 || values[i] > 255) return false;
    sum += values[i];
  }
  // Ten values from 0 to 255 and a check value equal to their sum modulo 256: ten 200s sum to
  // 2000, so the eleventh must be 208.
  return values[10] == sum % 256;
}

// No control character; bytes past ASCII are kept as given, as the
// instruments keep a name in whatever 8-bit encoding it came.
bool IsPrintable(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Only ASCII control characters are refused, among them tab and DEL (0x7F), which isprint does
    // not count as printable.
    if (byte < 0x80 && !std::isprint(byte)) return false;
  }
  return true;
}

}  // namespace

bool ValidValue(const SettingSpec& spec, std::string_view value) {
  // The length limit and the printable rule hold for every type before its own rule.
  if (value.size() > spec.maxLength || !IsPrintable(value)) return false;
  switch (spec.type) {
    case SettingType::kText:
      return true;
    case SettingType::kNumber: {
      int number = 0;
      return IsNumber(value, &number);
    }
    case SettingType::kHex: {
      uint32_t number = 0;
      return ParseHex(value, 4, &number);
    }
    case SettingType::kPorts: {
      int ports[5];
      return ScanIntegers(value, ports, 5);
    }
    case SettingType::kAdcTable:
      return IsAdcTable(value);
    case SettingType::kReadOnly:
    case SettingType::kSensorOnly:
      // These two types are never writable, whatever the value.
      return false;
  }
  return false;
}

namespace {

// How the instrument keeps a value: hexadecimal settings as the number they
// are, in upper case without leading zeros; everything else as written.
std::string Stored(const SettingSpec& spec, std::string_view value) {
  uint32_t number = 0;
  if (spec.type != SettingType::kHex || !ParseHex(value, 4, &number)) return std::string(value);
  char text[8];
  // Example: "00ff" is stored as "FF" and "0000" as "0"; four digits and the terminator fit in
  // text.
  std::snprintf(text, sizeof text, "%X", number);
  return text;
}

// The value part of an identification line: "1.52" of "TZ3 1.52".
std::string VersionOf(const std::string& identification) {
  const size_t space = identification.rfind(' ');
  return space == std::string::npos ? identification : identification.substr(space + 1);
}

std::string ShowListing(const FirmwareContext& context) {
  SimSettings& settings = context.settings;
  return "\rID: " + settings["i"] + "\rVersion: " + VersionOf(context.firmware.identification) +
         "\rRadio: " + settings["r"] + "\rWake: " + settings["w"] +
         "\rResets: " + settings["resets"] + "\r>";
}

CommandReply GetSetting(FirmwareContext& context, std::string_view key) {
  const SimModel& model = context.model;
  const SettingSpec* spec = FindSetting(model, key);
  // Read-only settings can still be read; sensor-only ones answer as if unknown.
  if (spec == nullptr || spec->type == SettingType::kSensorOnly) {
    return {Answer(model, OldFirmware(model) ? kError : kUnsupported)};
  }
  // The settings fault makes the instrument silent rather than answer an error.
  if (context.faults.settingsFail) return {};
  const std::string& value = context.settings[spec->key];
  return {Answer(model, spec->moduleReply ? "OK\r" + value : value)};
}

// keep: false for a setting the instrument acknowledges but does not keep.
CommandReply SetSetting(FirmwareContext& context, std::string_view assignment, bool keep) {
  const SimModel& model = context.model;
  const size_t space = assignment.find(' ');
  const std::string_view key = assignment.substr(0, space);
  // The key runs to the first space and the value is the rest; with no space the value is empty
  // and ValidValue judges it like any other.
  const std::string_view value =
      space == std::string_view::npos ? std::string_view() : assignment.substr(space + 1);
  const SettingSpec* spec = FindSetting(model, key);
  const bool writable = spec != nullptr && spec->type != SettingType::kReadOnly &&
                        spec->type != SettingType::kSensorOnly;
  // Checked in this order: an unknown or unwritable setting, then a missing login, then a bad
  // value, so an unknown key is reported as such even before login.
  if (!writable) return {Answer(model, OldFirmware(model) ? kError : kUnsupported)};
  if (NeedsServiceLogin(model) && !context.loggedIn) return {Answer(model, kError)};
  if (!ValidValue(*spec, value)) return {Answer(model, kError)};
  // With keep false the value is checked and confirmed but not written; this is how the Forgets
  // fault shows.
  if (keep) context.settings[spec->key] = Stored(*spec, value);
  return {OldFirmware(model) ? Prompt(model) : Answer(model, "OK")};
}

CommandReply Boot(const FirmwareContext& context, std::string_view word) {
  if (context.faults.noBootloader) return {Answer(context.model, "VoroBSL MISSING")};
  if (word != kBootAccessWord) return {Answer(context.model, kError)};
  // The text ends without a prompt, and enterBootloader is set.
  return {"\rStarting VoroBSL\r", 0, true};
}

CommandReply EraseData(FirmwareContext& context) {
  const SimModel& model = context.model;
  if (NeedsServiceLogin(model) && !context.loggedIn) return {Answer(model, kError)};
  const uint32_t workMs = context.timing.dataEraseMs;
  // The erase time is reported also when the data flash fault makes it fail, and records keeps its
  // count then.
  if (context.faults.dataFlash) return {Answer(model, "DataFlash FAIL"), workMs};
  context.records = 0;
  return {Answer(model, OldFirmware(model) ? "OK!" : "OK"), workMs};
}

CommandReply Login(FirmwareContext& context, std::string_view code) {
  const SimModel& model = context.model;
  if (!NeedsServiceLogin(model)) return {Answer(model, kUnsupported)};
  // A wrong code also ends an earlier login.
  context.loggedIn = code == kServiceLoginCode;
  return {Answer(model, context.loggedIn ? "OK" : kError)};
}

CommandReply Respond(FirmwareContext& context, std::string_view line) {
  const SimModel& model = context.model;
  // An empty line is answered before any fault is consulted, so faults never touch it.
  if (line.empty()) return {Prompt(model)};
  if (context.faults.Mutes(line)) return {};
  // Noise as a bad cable makes it: nothing a parser can take for an answer.
  if (context.faults.Garbles(line)) return {Answer(model, "#~\x7F%&")};
  if (context.faults.AnswersError(line)) return {Answer(model, kError)};
  // Matched before the "get -" prefix, so "ver" is never looked up as a setting.
  if (line == "get -ver") {
    if (OldFirmware(model)) return {Answer(model, kError)};
    // The identification belongs to the command set every kind shares: CR alone.
    return {"\r" + context.firmware.identification + "\r>"};
  }
  // On newer firmware "show" falls through to "ERROR".
  if (line == "show" && OldFirmware(model)) {
    if (context.faults.settingsFail) return {};
    return {ShowListing(context)};
  }
  if (line == "get -batt") return {Answer(model, std::to_string(context.battery))};
  if (line == "post" || line == "post -init") {
    return {Answer(model, context.firmware.codeGood ? "Code Good!" : "Code Corrupt!"),
            context.timing.selfCheckMs};
  }
  if (line == "yes") return EraseData(context);
  if (line == "logout") {
    context.loggedIn = false;
    return {Answer(model, "OK")};
  }
  if (line.starts_with("login ")) return Login(context, line.substr(6));
  if (line.starts_with("boot ")) return Boot(context, line.substr(5));
  if (line.starts_with("get -")) return GetSetting(context, line.substr(5));
  if (line.starts_with("set -")) {
    return SetSetting(context, line.substr(5), !context.faults.Forgets(line));
  }
  return {Answer(model, kError)};
}

}  // namespace

CommandReply InterpretCommand(FirmwareContext& context, std::string_view line) {
  CommandReply reply = Respond(context, line);
  // The echo is prepended also to an empty reply, so a muted line still comes back with its
  // carriage return.
  if (context.faults.echo) reply.text = std::string(line) + "\r" + reply.text;
  return reply;
}

}  // namespace vorobsl::sim
