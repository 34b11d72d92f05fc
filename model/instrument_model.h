// The instrument model table: one row per model with everything the system
// decides per model — its identification code and name, the switches the
// update sequence steers by, the family the protocol layers talk to it as,
// which settings are kept across an update and how its data is erased.
//
// A model is named by its model index, the number of its row: what the rest
// of the system tests (a firmware image's target model, the protocol layer's
// instrument kind), so rows never move.
#pragma once

#include <cstdint>

namespace vorobsl {

// Model indexes: the rows of the instrument model table.
inline constexpr int kModelUnknown = 0;
inline constexpr int kModelTz3 = 1;
inline constexpr int kModelTz3k = 2;
inline constexpr int kModelTz30 = 3;
inline constexpr int kModelRelaymaster = 4;
inline constexpr int kModelWebmarshal = 5;
inline constexpr int kModelHygrometerL = 6;
inline constexpr int kModelTc3Max = 7;
inline constexpr int kModelLuxMeter = 8;
inline constexpr int kModelStomaGauge = 9;
inline constexpr int kModelSolumTe = 10;
inline constexpr int kModelIsothermVx = 11;
inline constexpr int kModelHygrometerMk3B = 12;
inline constexpr int kModelCommDevice = 13;
inline constexpr int kInstrumentModelRows = 14;

// How the instrument protocol talks to a model's settings.
enum class InstrumentFamily {
  kNone,    // no settings support
  kLogger,  // LoggerSettings through DeviceSettings
  kBench,   // InstrumentInfo through GetInstInfo / SetInstInfo
  kSensor,  // the Solum-TE sensor behind the SDI-12 comm device
};

// How a model's stored measurement data is erased.
enum class DataErase {
  kUnsupported,  // nothing to erase
  kLogger,       // the loggers' erase command (EraseData)
  kAnswerYes,    // the bench instruments' prompt, answered "yes"
};

// The identification record of the update workflow: a row as found on an
// instrument, filled by LookupInstrumentModel.
struct InstrumentModel {
  int8_t modelIndex;     // row of the table, 0 when unknown
  char modelName[33];    // the row's name, or "UNKNOWN"
  char versionLine[22];  // the identification line as given
  uint32_t version;      // major*100 + minor*10 + revision
  uint32_t restartDelayMs;
  uint8_t saveSettings;
  uint8_t eraseData;
  uint8_t checkBattery;
  uint8_t serviceLogin;  // needs "login *4827" and an explicit logout
  uint8_t setClock;
  uint8_t supported;  // the firmware found is recent enough to update
  uint8_t postInit;   // the firmware check is "post -init" rather than "post"
};

// InstrumentModelRow::minimumVersion for models whose every firmware can be
// updated, and for models this updater never updates.
inline constexpr int32_t kAnyVersion = 0;
inline constexpr int32_t kNoVersion = -1;

// The loggers' own numbering of their models (LoggerSettings::model), the
// model table's loggerModel column.
inline constexpr int kLoggerUnknown = 0;
inline constexpr int kLoggerUnknownLogger = 1;  // never assigned
inline constexpr int kLoggerTz3 = 2;
inline constexpr int kLoggerTz30 = 3;
inline constexpr int kLoggerRelaymaster = 4;
inline constexpr int kLoggerWebmarshal = 5;
inline constexpr int kLoggerTz3k = 6;
inline constexpr int kLoggerGeneric = 7;  // never assigned
inline constexpr int kLoggerCommDevice = 8;

// How a model's clock is set, where its row's setClock asks for it.
enum class ClockSetting {
  kDeviceTime,    // the loggers' date and time commands (DeviceTime)
  kLocalSeconds,  // "set -sec": local seconds since 2000-01-01 00:00
};

// One row of the table; a column a row leaves out holds its default.
struct InstrumentModelRow {
  const char* code;  // compared with the identification code, letter case ignored
  const char* name;
  uint32_t restartDelayMs = 0;
  bool saveSettings = false;
  bool eraseData = false;
  bool checkBattery = false;
  bool serviceLogin = false;
  bool setClock = false;
  bool postInit = false;
  bool updateErasesData = false;  // read by the window for its warnings, not copied
  // Firmware from this version on can be updated.
  int32_t minimumVersion = kNoVersion;
  InstrumentFamily family = InstrumentFamily::kNone;
  // The settings saved before an update (kSetting* bits for loggers, kInfo*
  // bits for bench instruments); the settings file gives all of them back.
  uint32_t settingsToSave = 0;
  DataErase dataErase = DataErase::kUnsupported;
  ClockSetting clock = ClockSetting::kDeviceTime;
  int loggerModel = kLoggerUnknown;  // what the logger link calls the model
};

// The row of model index 0 to 13; anything else gives row 0.
const InstrumentModelRow& InstrumentModelAt(int modelIndex);

inline InstrumentFamily FamilyOf(int modelIndex) {
  return InstrumentModelAt(modelIndex).family;
}

// The model index (1..13) whose code equals code exactly, 0 when none does.
int FindInstrumentModelCode(const char* code);

// The first model index (1..13) whose code equals code with letter case
// ignored, as an identification line names its model; 0 when none does.
int IdentifyInstrumentModel(const char* code);

}  // namespace vorobsl
