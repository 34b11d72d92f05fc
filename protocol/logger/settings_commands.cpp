/*
 * Reads and writes the logger's single settings over its command line. Most settings are described
 * by constant tables (NumberSetting, TextSetting) that the shared NumberCommand and TextCommand
 * drive: a capability check, an argument check, then either a "set" whose answer must be confirmed
 * or a "get" whose answer is scanned. Ports, ADC calibration and traits have their own parsing.
 * Most commands pass their result through Finish, which logs negative codes.
 */
#include "protocol/logger/settings_commands.h"

#include <cstdio>
#include <cstring>

#include "host/result_codes.h"
#include "log/voro_log.h"
#include "protocol/logger/answer_text.h"
#include "protocol/logger/device_command.h"
#include "protocol/logger/device_name.h"
#include "protocol/logger/radio_commands.h"

namespace vorobsl {

namespace {

constexpr uint32_t kSettingTimeoutMs = 1000;
// On the version scale of LoggerSettings::version (major*100 + minor*10 + revision), this is 1.65;
// older firmware below it has no PADC command.
constexpr int32_t kOldestOlderPadcVersion = 165;
constexpr int kPortCount = 5;
constexpr int kAdcFactors = 5;
constexpr int kAdcNumbers = 2 * kAdcFactors + 1;  // interleaved factors and a check value

// What a positive answer to "set" must hold.
enum class Confirmation {
  kOk,          // "OK"
  kOkOrPrompt,  // "OK" from current firmware; older firmware only shows its prompt
};

// Every bit of capability must be present; a capability of 0 always passes, which is how kName and
// kSerialNumber need none.
bool HasCapability(const Solum_Protocol* link, uint32_t capability) {
  return (link->settings.capabilities & capability) == capability;
}

bool Confirmed(const Solum_Protocol* link, const char* answer, Confirmation confirmation) {
  if (confirmation == Confirmation::kOk || link->settings.newFirmware) {
    return Contains(answer, "OK");
  }
  // Under kOkOrPrompt, older firmware confirms with a line end followed by its prompt.
  return Contains(answer, "\r>");
}

// Sends a set command: 1 when the answer confirms it, kNotUnderstood when it
// does not, or DeviceCommand's failure.
int SendSetting(Solum_Protocol* link, const char* command, Confirmation confirmation,
                CommandAnswer<32>* answer) {
  const int r = Ask(link, command, '>', kSettingTimeoutMs, answer);
  // Zero and negative results from Ask pass through unchanged.
  if (r <= 0) return r;
  return Confirmed(link, answer->text, confirmation) ? 1 : kNotUnderstood;
}

// Logs a failed command ("<command> failed with error ...") and passes its result on.
int Finish(const Solum_Protocol* link, const char* command, int result, uint32_t elapsedMs) {
  // Only negative results are logged; 0 and positive ones pass silently.
  if (result < 0) {
    link->log.Write(VoroLog::kErrors, link->name, "%s failed with error %d (%u ms)", command,
                    result, elapsedMs);
  }
  return result;
}

void Note(const Solum_Protocol* link, const char* format, const char* text, uint32_t elapsedMs) {
  link->log.Write(VoroLog::kVerbose, link->name, format, text, elapsedMs);
}

void Note(const Solum_Protocol* link, const char* format, int number, uint32_t elapsedMs) {
  link->log.Write(VoroLog::kVerbose, link->name, format, number, elapsedMs);
}

// A setting that is one decimal number.
struct NumberSetting {
  const char* command;  // starts its failure line
  uint32_t capability;
  Confirmation confirmation;
  // Writing a negative value is refused with kOutOfRange before anything is sent.
  bool refuseNegative;
  bool valueAfterFirstCr;  // else the number starts the answer
  const char* get;
  const char* set;          // with one %d
  const char* setLine;      // the value and the time
  const char* foundLine;    // the value and the time
  const char* missingLine;  // the time
};

constexpr NumberSetting kWake = {
    .command = "WakeCommand",
    .capability = kCapWake,
    .confirmation = Confirmation::kOkOrPrompt,
    .refuseNegative = true,
    .valueAfterFirstCr = true,
    .get = "get -w\r",
    .set = "set -w %d\r",
    .setLine = "WakeCommand set device measurment interval to %d (%u ms)",
    .foundLine = "WakeCommand found device measurement interval %d (%u ms)",
    .missingLine = "WakeCommand could not find device measurement interval (%u ms)",
};
constexpr NumberSetting kPadc = {
    .command = "PADCCommand",
    .capability = kCapWake,
    .confirmation = Confirmation::kOkOrPrompt,
    .refuseNegative = true,
    .valueAfterFirstCr = true,
    .get = "get -padc\r",
    .set = "set -padc %d\r",
    .setLine = "PADCCommand set device PADC %d Hz (%u ms)",
    .foundLine = "PADCCommand found device PADC %d Hz (%u ms)",
    .missingLine = "PADCCommand could not find device PADC value (%u ms)",
};
// Older firmware knows the PADC rate under other words.
constexpr NumberSetting kOlderPadc = [] {
  // Built at compile time as a copy of kPadc with only the two command texts changed, so the log
  // lines stay those of PADCCommand.
  NumberSetting setting = kPadc;
  setting.get = "hertz\r";
  setting.set = "set -p %d\r";
  return setting;
}();
constexpr NumberSetting kDataParameter = {
    .command = "DataParameterCommand",
    .capability = kCapDataAndBuild,
    .confirmation = Confirmation::kOk,
    .refuseNegative = false,
    .valueAfterFirstCr = false,
    .get = "get -data\r",
    .set = "set -data %d\r",
    .setLine = "DataParameterCommand set data parameter to %d (%u ms)",
    .foundLine = "DataParameterCommand found data parameter %d (%u ms)",
    .missingLine = "DataParameterCommand could not find device data parameter (%u ms)",
};
constexpr NumberSetting kRmode = {
    .command = "RmodeCommand",
    .capability = kCapRadioMode,
    .confirmation = Confirmation::kOkOrPrompt,
    .refuseNegative = false,
    .valueAfterFirstCr = false,
    .get = "get -r\r",
    .set = "set -r %d\r",
    .setLine = "RmodeCommand set rmode to %d (%u ms)",
    .foundLine = "RmodeCommand found rmode %d (%u ms)",
    .missingLine = "RmodeCommand could not find device rmode (%u ms)",
};

int NumberCommand(Solum_Protocol* link, const NumberSetting& setting, int32_t* value, int mode) {
  // The capability is checked before the pointer, so a missing capability reports kNotSupported
  // even when no value is given.
  if (!HasCapability(link, setting.capability)) return kNotSupported;
  if (value == nullptr) return kMissingArgument;
  CommandAnswer<32> answer;
  int result = 0;
  if (mode == kWriteToLogger) {
    // The refusal is logged with 0 ms, since nothing was sent.
    if (setting.refuseNegative && *value < 0) return Finish(link, setting.command, kOutOfRange, 0);
    char command[32];
    std::snprintf(command, sizeof command, setting.set, static_cast<int>(*value));
    result = SendSetting(link, command, setting.confirmation, &answer);
    if (result > 0) Note(link, setting.setLine, *value, answer.elapsedMs);
  } else {
    // A result of 0 from Ask is neither scanned nor logged and is returned as 0.
    result = Ask(link, setting.get, '>', kSettingTimeoutMs, &answer);
    if (result > 0) {
      // For kWake and both PADC tables the number is taken after the first carriage return; for
      // kDataParameter and kRmode it must start the answer.
      const char* text = setting.valueAfterFirstCr ? AfterFirstCr(answer.text) : answer.text;
      int number = 0;
      if (std::sscanf(text, "%d", &number) == 1) {
        *value = number;
        Note(link, setting.foundLine, number, answer.elapsedMs);
        result = 1;
      } else {
        link->log.Write(VoroLog::kVerbose, link->name, setting.missingLine, answer.elapsedMs);
        result = kNotUnderstood;
      }
    }
  }
  return Finish(link, setting.command, result, answer.elapsedMs);
}

// The same for the settings held unsigned; a value above 0x7FFFFFFF counts as negative.
int UnsignedNumberCommand(Solum_Protocol* link, const NumberSetting& setting, uint32_t* value,
                          int mode) {
  // A null value is handed on, so the capability and argument checks give their usual codes.
  if (value == nullptr) return NumberCommand(link, setting, nullptr, mode);
  // The value is reinterpreted: 0x80000000 becomes -2147483648, so kWake refuses it as negative
  // while kRmode sends it as is; a read of "-1" comes back as 0xFFFFFFFF.
  int32_t number = static_cast<int32_t>(*value);
  const int result = NumberCommand(link, setting, &number, mode);
  *value = static_cast<uint32_t>(number);
  return result;
}

// A setting that is one text.
struct TextSetting {
  const char* command;
  uint32_t capability;
  Confirmation confirmation;
  bool oneWord;   // a word; else the characters up to the line's end
  size_t length;  // characters kept; the field holds one more
  const char* get;
  const char* set;           // with one %s
  const char* setLine;       // the text and the time
  const char* foundLine;     // the text and the time
  const char* missingLine;   // the time; null: an empty value says nothing of its own
  bool promptOnlyIsUnnamed;  // a bare prompt means an uninitialized logger (kEmptyName)
};

constexpr TextSetting kName = {
    .command = "NameCommand",
    .capability = 0,
    .confirmation = Confirmation::kOkOrPrompt,
    .oneWord = true,
    .length = sizeof LoggerSettings::deviceName - 1,
    .get = "get -i\r",
    .set = "set -i %s\r",
    .setLine = "NameCommand set device name to \"%s\" (%u ms)",
    .foundLine = "NameCommand found device named \"%s\" (%u ms)",
    .missingLine = "NameCommand couldn't find device name (%u ms)",
    .promptOnlyIsUnnamed = true,
};
constexpr TextSetting kSerialNumber = {
    .command = "SNCommand",
    .capability = 0,
    .confirmation = Confirmation::kOk,
    .oneWord = false,
    .length = sizeof LoggerSettings::serialNumber - 1,
    .get = "get -sn\r",
    .set = "set -sn %s\r",
    .setLine = "SNCommand set device serial number to \"%s\" (%u ms)",
    .foundLine = "SNCommand found device serial number \"%s\" (%u ms)",
    .missingLine = nullptr,
    .promptOnlyIsUnnamed = false,
};
constexpr TextSetting kBuild = {
    .command = "VoroBuildCommand",
    .capability = kCapDataAndBuild,
    .confirmation = Confirmation::kOk,
    .oneWord = false,
    .length = sizeof LoggerSettings::buildInfo - 1,
    .get = "get -build\r",
    .set = "set -build %s\r",
    .setLine = "VoroBuildCommand set VoroBuild number to \"%s\" (%u ms)",
    .foundLine = "VoroBuildCommand found VoroBuild info \"%s\" (%u ms)",
    .missingLine = nullptr,
    .promptOnlyIsUnnamed = false,
};

// The value of a text answer, at most setting.length characters; false when empty.
bool ScanText(const TextSetting& setting, const char* answer, char* value) {
  const char* text = AfterFirstCr(answer);
  // A whole-line setting succeeds only when CopyLine reports a positive count.
  if (!setting.oneWord) return CopyLine(value, setting.length + 1, text) > 0;
  char format[16];
  // For kName, length 8 gives the format "%8s", so the scan stops at a blank and fits the 9-byte
  // field.
  std::snprintf(format, sizeof format, "%%%zus", setting.length);
  return std::sscanf(text, format, value) == 1;
}

int TextCommand(Solum_Protocol* link, const TextSetting& setting, char* value, int mode) {
  if (!HasCapability(link, setting.capability)) return kNotSupported;
  if (value == nullptr) return kMissingArgument;
  CommandAnswer<32> answer;
  int result = 0;
  if (mode == kWriteToLogger) {
    // A longer text would not fit the logger's field, nor our command line.
    if (strnlen(value, setting.length + 1) > setting.length) {
      return Finish(link, setting.command, kOutOfRange, 0);
    }
    // 48 bytes hold the longest of these commands, "set -build " with 16 characters and the
    // carriage return.
    char command[48];
    std::snprintf(command, sizeof command, setting.set, value);
    result = SendSetting(link, command, setting.confirmation, &answer);
    if (result > 0) Note(link, setting.setLine, value, answer.elapsedMs);
    return Finish(link, setting.command, result, answer.elapsedMs);
  }
  result = Ask(link, setting.get, '>', kSettingTimeoutMs, &answer);
  // A bare prompt to "get -i" is reported as kEmptyName directly, without a log line.
  if (result == kPromptOnly && setting.promptOnlyIsUnnamed) return kEmptyName;
  if (result > 0) {
    // Scanned into a buffer as large as the answer, then cut to the field's size by CopyText.
    char text[sizeof answer.text];
    if (ScanText(setting, answer.text, text)) {
      CopyText(value, setting.length + 1, text);
      Note(link, setting.foundLine, value, answer.elapsedMs);
      result = 1;
    } else {
      if (setting.missingLine != nullptr) {
        link->log.Write(VoroLog::kVerbose, link->name, setting.missingLine, answer.elapsedMs);
      }
      result = kNotUnderstood;
    }
  }
  return Finish(link, setting.command, result, answer.elapsedMs);
}

const char* AdcTableName(int selector) {
  switch (selector) {
    case 1:
      return "-adc30";
    case 2:
      return "-adc15";
    default:
      return nullptr;
  }
}

// A calibration factor as stored: 1..254 unchanged, 0 kept, anything else
// 255; only 1..254 are valid.
uint8_t StoredFactor(unsigned number, bool* valid) {
  // Only clears valid and never sets it, so the caller starts with true. Example: 300 is stored as
  // 255 and 0 as 0, and both count as invalid.
  if (number == 0 || number > 254) *valid = false;
  return static_cast<uint8_t>(number > 254 ? 255 : number);
}

}  // namespace

int NameCommand(Solum_Protocol* link, char* value, int mode) {
  // The name is checked only when writing a non-null value; a null one falls through to
  // kMissingArgument.
  if (mode == kWriteToLogger && value != nullptr) {
    const int allowed = CheckDeviceName(value);
    if (allowed < 0) {
      link->log.Write(VoroLog::kErrors, link->name,
                      "NameCommand: \"%s\" is an illegal device name (error %d)", value, allowed);
      return allowed;
    }
  }
  return TextCommand(link, kName, value, mode);
}

int SNCommand(Solum_Protocol* link, char* value, int mode) {
  // Only writing needs current firmware; reading works on any.
  if (mode == kWriteToLogger && !link->settings.newFirmware) return kNotSupported;
  return TextCommand(link, kSerialNumber, value, mode);
}

int WakeCommand(Solum_Protocol* link, uint32_t* value, int mode) {
  return UnsignedNumberCommand(link, kWake, value, mode);
}

int PADCCommand(Solum_Protocol* link, int32_t* value, int mode) {
  // Checked here before the version test, so a logger without the capability is not given -1.
  if (!HasCapability(link, kCapWake)) return kNotSupported;
  if (link->settings.newFirmware) return NumberCommand(link, kPadc, value, mode);
  // Example: older firmware at version 160 gets -1 and kNotSupported; at 165 it is asked with
  // "hertz".
  if (link->settings.version < kOldestOlderPadcVersion) {
    if (value != nullptr) *value = -1;
    return kNotSupported;
  }
  return NumberCommand(link, kOlderPadc, value, mode);
}

int PortsCommand(Solum_Protocol* link, uint8_t* ports, int mode) {
  // Unlike the other commands, the pointer is checked before the capability; a read without the
  // capability zeroes all five ports.
  if (ports == nullptr) return kMissingArgument;
  if (!HasCapability(link, kCapPorts)) {
    if (mode != kWriteToLogger) std::memset(ports, 0, kPortCount);
    return kNotSupported;
  }
  CommandAnswer<32> answer;
  const VoroLog& log = link->log;
  int result = 0;
  if (mode == kWriteToLogger) {
    char command[48];
    std::snprintf(command, sizeof command, "set -ports %d %d %d %d %d\r", ports[0], ports[1],
                  ports[2], ports[3], ports[4]);
    result = SendSetting(link, command, Confirmation::kOk, &answer);
    if (result > 0) {
      log.Write(VoroLog::kVerbose, link->name, "PortsCommand set ports to %d %d %d %d %d (%u ms)",
                ports[0], ports[1], ports[2], ports[3], ports[4], answer.elapsedMs);
    }
    return Finish(link, "PortsCommand", result, answer.elapsedMs);
  }
  result = Ask(link, "get -ports\r", '>', kSettingTimeoutMs, &answer);
  if (result > 0) {
    int numbers[kPortCount] = {};
    const int found = std::sscanf(answer.text, "%d %d %d %d %d", &numbers[0], &numbers[1],
                                  &numbers[2], &numbers[3], &numbers[4]);
    if (found == kPortCount) {
      for (int i = 0; i < kPortCount; ++i) {
        // Taken unsigned, so a negative number is above 255 too.
        const unsigned number = static_cast<unsigned>(numbers[i]);
        // Example: 300 and -1 both store 255, while 42 stays 42.
        ports[i] = static_cast<uint8_t>(number > 255 ? 255 : number);
      }
      log.Write(VoroLog::kVerbose, link->name, "PortsCommand: ports are %d %d %d %d %d (%u ms)",
                ports[0], ports[1], ports[2], ports[3], ports[4], answer.elapsedMs);
      result = 1;
    } else {
      log.Write(VoroLog::kVerbose, link->name, "PortsCommand only found %d of %d ports (%u ms)",
                found > 0 ? found : 0, kPortCount, answer.elapsedMs);
      result = kNotUnderstood;
    }
  }
  return Finish(link, "PortsCommand", result, answer.elapsedMs);
}

int ADCcalCommand(Solum_Protocol* link, uint8_t* first, uint8_t* second, int selector, int mode) {
  if (!HasCapability(link, kCapAdcCalibration)) return kNotSupported;
  // An unknown selector gives kOutOfRange before the pointers are checked.
  const char* table = AdcTableName(selector);
  if (table == nullptr) return kOutOfRange;
  if (first == nullptr || second == nullptr) return kMissingArgument;
  const VoroLog& log = link->log;
  char failing[32];
  std::snprintf(failing, sizeof failing, "ADCcalCommand (%s)", table);

  // On the wire: first[0] second[0] first[1] second[1] ... second[4] check.
  unsigned numbers[kAdcNumbers] = {};
  if (mode == kWriteToLogger) {
    unsigned sum = 0;
    for (int i = 0; i < kAdcFactors; ++i) {
      numbers[2 * i] = first[i];
      numbers[2 * i + 1] = second[i];
      sum += first[i] + second[i];
    }
    // Example: ten factors of 100 sum to 1000, and 1000 % 256 = 232 is sent as the check.
    numbers[kAdcNumbers - 1] = sum % 256;
    const unsigned* n = numbers;
    // 80 bytes hold "set -adc30 " and eleven numbers of up to three digits each, since every
    // factor and the check are below 256.
    char command[80];
    std::snprintf(command, sizeof command, "set %s %u %u %u %u %u %u %u %u %u %u %u\r", table, n[0],
                  n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9], n[10]);
    CommandAnswer<32> answer;
    const int result = SendSetting(link, command, Confirmation::kOk, &answer);
    if (result > 0) {
      log.Write(VoroLog::kVerbose, link->name,
                "ADCcalCommand set %s %u %u %u %u %u %u %u %u %u %u %u (%u ms)", table, n[0], n[1],
                n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9], n[10], answer.elapsedMs);
    }
    return Finish(link, failing, result, answer.elapsedMs);
  }

  char command[16];
  std::snprintf(command, sizeof command, "get %s\r", table);
  // A larger answer buffer, since eleven numbers follow.
  CommandAnswer<128> answer;
  int result = Ask(link, command, '>', kSettingTimeoutMs, &answer);
  if (result > 0) {
    unsigned* n = numbers;
    const int found = std::sscanf(answer.text, "%u %u %u %u %u %u %u %u %u %u %u", &n[0], &n[1],
                                  &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8], &n[9], &n[10]);
    // Fewer than eleven numbers, including none, give kNotUnderstood and leave first and second
    // untouched.
    if (found == kAdcNumbers) {
      bool valid = true;
      unsigned sum = 0;
      for (int i = 0; i < kAdcFactors; ++i) {
        first[i] = StoredFactor(n[2 * i], &valid);
        second[i] = StoredFactor(n[2 * i + 1], &valid);
        // The check is summed over the stored factors, so a reported 300 counts as 255.
        sum += first[i] + second[i];
      }
      // Example: ten factors of 100 with a reported check of 232 stay valid, while a check of 231
      // does not.
      if (sum % 256 != n[kAdcNumbers - 1]) valid = false;
      log.Write(VoroLog::kVerbose, link->name,
                "ADCcalCommand found (%s) %s %u %u %u %u %u %u %u %u %u %u %u (%u ms)",
                valid ? "valid" : "not valid", table, first[0], second[0], first[1], second[1],
                first[2], second[2], first[3], second[3], first[4], second[4], n[10],
                answer.elapsedMs);
      // An invalid table is still copied into first and second; only the result says
      // kNotSupported.
      result = valid ? 1 : kNotSupported;
    } else {
      log.Write(VoroLog::kVerbose, link->name,
                "ADCcalCommand only found %d of %d cal %s factors (%u ms)", found > 0 ? found : 0,
                kAdcNumbers, table, answer.elapsedMs);
      result = kNotUnderstood;
    }
  }
  return Finish(link, failing, result, answer.elapsedMs);
}

int DataParameterCommand(Solum_Protocol* link, int32_t* value, int mode) {
  return NumberCommand(link, kDataParameter, value, mode);
}

int VoroBuildCommand(Solum_Protocol* link, char* value, int mode) {
  return TextCommand(link, kBuild, value, mode);
}

int TraitCommand(Solum_Protocol* link, int32_t* traits, int mode) {
  if (traits == nullptr) return kMissingArgument;
  const VoroLog& log = link->log;
  // A Relaymaster is always taken to have a radio, in either mode and without asking the logger.
  if (link->settings.model == kLoggerRelaymaster) {
    *traits = kTraitsKnown | kTraitRadio;
    log.Write(VoroLog::kVerbose, link->name, "TraitCommand: set trait to %d for Relaymaster",
              *traits);
    return 1;
  }
  // Traits can only be read; a write gives kCannotWrite for every model but the Relaymaster above.
  if (mode == kWriteToLogger) {
    log.Write(VoroLog::kVerbose, link->name, "TraitCommand doesn't support setting device traits");
    return kCannotWrite;
  }
  if (HasCapability(link, kCapTraitCommand)) {
    CommandAnswer<32> answer;
    int result = Ask(link, "get -trait\r", '>', kSettingTimeoutMs, &answer);
    if (result > 0) {
      int number = 0;
      // Example: an answer of 254 gives 255 - 254 = 1, so the word is 0x4001 and a radio is
      // fitted; 255 gives 0x4000.
      if (std::sscanf(answer.text, "%d", &number) == 1) {
        // The logger reports its traits inverted, in the low byte.
        *traits = static_cast<int32_t>((255u - static_cast<uint32_t>(number)) |
                                       static_cast<uint32_t>(kTraitsKnown));
        log.Write(VoroLog::kVerbose, link->name, "TraitCommand: found %d (%u ms)", *traits,
                  answer.elapsedMs);
        result = 1;
      } else {
        result = kNotUnderstood;
      }
    }
    return Finish(link, "TraitCommand", result, answer.elapsedMs);
  }
  // Without a trait command or the radio capability, the traits are known and hold no radio.
  if (!HasCapability(link, kCapRadio)) {
    *traits = kTraitsKnown;
    return 1;
  }
  // No trait command, but a radio may be fitted: a radio that tells its
  // version is there.
  char version[sizeof LoggerSettings::radioVersion] = {};
  uint32_t bits = kSettingRadioVersion;
  const int r = MSRadioCommand(link, nullptr, nullptr, version, kReadFromLogger, &bits);
  *traits = (bits & kSettingRadioVersion) != 0 ? kTraitsKnown | kTraitRadio : kTraitsKnown;
  // The trait word is written before the result is checked, so a negative result still leaves it
  // set but returns 0.
  if (r < 0) return 0;
  log.Write(VoroLog::kVerbose, link->name, "TraitCommand (emulated): found %d", *traits);
  return 1;
}

int RmodeCommand(Solum_Protocol* link, uint32_t* value, int mode) {
  return UnsignedNumberCommand(link, kRmode, value, mode);
}

}  // namespace vorobsl
