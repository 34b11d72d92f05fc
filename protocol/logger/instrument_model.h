// The instrument model table: which instrument an identification line names,
// and the per-model switches the update sequence steers by.
//
// The row number is what the rest of the system tests (a firmware image's
// target model, the protocol layer's instrument kind), so rows never move.
#pragma once

#include <cstdint>

namespace vorobsl {

// Rows of the instrument model table.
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

// The identification record of the update workflow, filled by LookupInstrumentModel.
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

struct InstrumentModelRow {
  const char* code;  // compared with the identification code, letter case ignored
  const char* name;
  uint32_t restartDelayMs;
  uint8_t saveSettings;
  uint8_t eraseData;
  uint8_t checkBattery;
  uint8_t serviceLogin;
  uint8_t setClock;
  uint8_t postInit;
  uint8_t updateErasesData;  // read by the window for its warnings, not copied
  // Firmware from this version on can be updated; 0 any version, -1 none.
  int32_t minimumVersion;
};

// Row 0 to 13; anything else gives row 0.
const InstrumentModelRow& InstrumentModelAt(int row);

// 1 when line names a known model (record filled), kNotUnderstood otherwise
// (record holds the line, and "UNKNOWN"), kMissingArgument for no line or record.
int LookupInstrumentModel(const char* line, InstrumentModel* record);

// The row (1..13) whose code equals code exactly, 0 when none does.
int FindInstrumentModelCode(const char* code);

}  // namespace vorobsl
