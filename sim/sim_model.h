// The instruments the simulator can stand in for, and the settings each keeps.
//
// One table row per instrument kind; everything that differs between kinds is
// data here (name, identification code, service login, command family,
// firmware version, restart time, settings with their value rules), so the
// interpreter and the bootloader serve every kind with one body of code. The
// names, codes and logins are written down here as the instruments have them,
// not taken from the updater's model table: a wrong row there must fail the
// tests that run against the simulator, not pass them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace vorobsl::sim {

// Which command set the firmware speaks.
enum class Family {
  kLogger,      // current logger firmware: "get -ver", answers end in CR and ">"
  kOldLogger,   // older Tz3 firmware: "get -ver" is an error, "show" lists the identity
  kBench,       // bench instruments: value lines end in CR LF
  kCommDevice,  // the SDI-12 comm device, relaying to a Solum-TE sensor
};

// How a setting's value is checked on "set" and shaped on "get".
enum class SettingType {
  kText,        // any text without control characters, up to maxLength
  kNumber,      // a signed decimal integer
  kHex,         // 1 to 4 hexadecimal digits (radio channel and sub-channel)
  kPorts,       // five integers
  kAdcTable,    // ten factors 0..255 and their sum modulo 256
  kReadOnly,    // answers "get", refuses "set"
  kSensorOnly,  // kept for the SDI-12 sensor; not reachable by text commands
};

struct SettingSpec {
  const char* key;  // the command word: "get -KEY", "set -KEY VALUE"
  SettingType type;
  size_t maxLength;
  // The radio module answers through the logger: "OK", a line end, then the value.
  bool moduleReply;
  const char* initial;   // what the instrument holds when the simulation starts
  const char* fallback;  // what new firmware starts with (the settings' defaults)
};

struct SimModel {
  int modelIndex;     // the model's number, as firmware images name their target
  const char* name;   // "Tz3k"
  const char* code;   // what its identification line starts with: "TZ3K"
  bool serviceLogin;  // settings commands need "login *4827" first
  Family family;
  const char* version;  // the firmware version it ships with, "X.YZ"
  // How long a restart into new firmware takes with realistic timing; shorter
  // than the updater's restart delay for the model, as on the real instruments.
  uint32_t restartMs;
  std::span<const SettingSpec> settings;
};

using SimSettings = std::map<std::string, std::string>;

// Keys of the values the Solum-TE sensor keeps.
inline constexpr const char* kSensorAddressKey = "sdi-address";
inline constexpr const char* kSensorCalibrationKey = "sdi-calibration";

// The access code of the service login and the bootloader's access word.
inline constexpr const char* kServiceLoginCode = "*4827";
inline constexpr const char* kBootAccessWord = "ZUPH";

// The model named name (its table name such as "Hygrometer L", or its code
// such as "HYGRL"), letter case ignored; null when there is none.
const SimModel* FindSimModel(std::string_view name);
// Every model, in table order.
std::span<const SimModel> SimModels();

const char* ModelName(const SimModel& model);  // "Tz3k"
const char* ModelCode(const SimModel& model);  // "TZ3K"
bool NeedsServiceLogin(const SimModel& model);

const SettingSpec* FindSetting(const SimModel& model, std::string_view key);
// The values a model starts with, or the defaults new firmware starts with.
SimSettings InitialSettings(const SimModel& model);
SimSettings DefaultSettings(const SimModel& model);
// Another instrument of the model: its own name, serial number and calibration.
SimSettings AnotherInstrumentsSettings(const SimModel& model);
// What new firmware starts with: the defaults, but for what the SDI-12 sensor
// keeps itself through any firmware update (its address and calibration).
SimSettings AfterRestart(const SimModel& model, const SimSettings& before);

// True when text is a version "X.YZ" (one digit each).
bool IsVersionText(std::string_view text);

}  // namespace vorobsl::sim
