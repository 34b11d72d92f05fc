/*
 * Holds the fixed table of instrument models, indexed by model number. Each row carries the
 * switches for the update sequence, the settings the model keeps and how its data is erased.
 * Lookups turn an index into a row, falling back to the unknown row, or turn an identification
 * code into an index, either exactly or with letter case ignored. The per-model save masks are
 * built from setting bits: logger rows use kSetting bits and bench rows use kInfo bits.
 */
#include "model/instrument_model.h"

#include <strings.h>

#include <cstring>

#include "model/setting_bits.h"

namespace vorobsl {

namespace {

// The settings worth keeping, by model.
constexpr uint32_t kTz3kSaves = kSettingName | kSettingSerialNumber | kSettingIdentity |
                                kSettingWake | kSettingPorts | kSettingPadc | kSettingBuild;
// Beyond what the Tz3k keeps, the Tz30 also keeps its traits, its radio settings and both ADC
// calibrations.
constexpr uint32_t kTz30Saves = kSettingName | kSettingSerialNumber | kSettingIdentity |
                                kSettingTraits | kSettingWake | kSettingPorts | kSettingPadc |
                                kSettingRadioMode | kSettingRadioBits | kSettingAdc30 |
                                kSettingAdc15 | kSettingBuild;
// The Relaymaster keeps its radio channel, sub-channel and data parameter instead of wake, ports
// or ADC settings.
constexpr uint32_t kRelaymasterSaves = kSettingName | kSettingSerialNumber | kSettingIdentity |
                                       kSettingDataParameter | kSettingRadioChannel |
                                       kSettingRadioSubChannel | kSettingBuild;
// Bench masks use kInfo bits, whose values overlap the kSetting bits (0x2 is a serial number in
// both), so a mask is read only together with its row's family.
constexpr uint32_t kHygrometerLSaves =
    kInfoSerialNumber | kInfoLanguage | kInfoContrast | kInfoFvals | kInfoUvals;
// The TC3 Max keeps units and ADC, but neither language, fvals nor uvals.
constexpr uint32_t kTc3MaxSaves = kInfoSerialNumber | kInfoContrast | kInfoUnits | kInfoAdc;
// The Stoma Gauge shares fvals with the Hygrometer L and units with the TC3 Max.
constexpr uint32_t kStomaGaugeSaves = kInfoSerialNumber | kInfoContrast | kInfoFvals | kInfoUnits;
// Only the Isotherm VX saves wtcal, p1offset and autosec, the bench extras.
constexpr uint32_t kIsothermVxSaves =
    kInfoSerialNumber | kInfoAdcCal | kInfoWtcal | kInfoP1offset | kInfoAutosec;
// The Hygrometer Mk 3B saves no serial number, only its ADC calibration and configuration.
constexpr uint32_t kHygrometerMk3BSaves = kInfoAdcCal | kInfoConfig;

// Rows in model index order; a column a row leaves out holds its default.
constexpr InstrumentModelRow kRows[kInstrumentModelRows] = {
    {.code = "UNKNOWN", .name = "UNKNOWN"},
    {.code = "TZ3",
     .name = "Tz3",
     .restartDelayMs = 1000,
     .saveSettings = true,
     .checkBattery = true,
     .setClock = true,
     .postInit = true,
     .updateErasesData = true,
     .loggerModel = kLoggerTz3},
    {.code = "TZ3K",
     .name = "Tz3k",
     .restartDelayMs = 1000,
     .saveSettings = true,
     .checkBattery = true,
     .setClock = true,
     .postInit = true,
     .updateErasesData = true,
     .minimumVersion = kAnyVersion,
     .family = InstrumentFamily::kLogger,
     .settingsToSave = kTz3kSaves,
     .dataErase = DataErase::kLogger,
     .loggerModel = kLoggerTz3k},
    {.code = "TZ30",
     .name = "Tz30",
     .restartDelayMs = 6000,
     .saveSettings = true,
     .eraseData = true,
     .checkBattery = true,
     .setClock = true,
     .postInit = true,
     .updateErasesData = true,
     .minimumVersion = 103,
     .family = InstrumentFamily::kLogger,
     .settingsToSave = kTz30Saves,
     .dataErase = DataErase::kLogger,
     .loggerModel = kLoggerTz30},
    {.code = "VS",
     .name = "Relaymaster",
     .restartDelayMs = 6000,
     .saveSettings = true,
     .eraseData = true,
     .checkBattery = true,
     .postInit = true,
     .updateErasesData = true,
     .minimumVersion = 105,
     .family = InstrumentFamily::kLogger,
     .settingsToSave = kRelaymasterSaves,
     .dataErase = DataErase::kLogger,
     .loggerModel = kLoggerRelaymaster},
    {.code = "WM",
     .name = "Webmarshal",
     .restartDelayMs = 4000,
     .saveSettings = true,
     .eraseData = true,
     .postInit = true,
     .updateErasesData = true,
     .loggerModel = kLoggerWebmarshal},
    {.code = "HYGRL",
     .name = "Hygrometer L",
     .restartDelayMs = 8500,
     .saveSettings = true,
     .serviceLogin = true,
     .minimumVersion = 118,
     .family = InstrumentFamily::kBench,
     .settingsToSave = kHygrometerLSaves},
    {.code = "TC",
     .name = "TC3 Max",
     .restartDelayMs = 7000,
     .saveSettings = true,
     .eraseData = true,
     .checkBattery = true,
     .setClock = true,
     .updateErasesData = true,
     .minimumVersion = kAnyVersion,
     .family = InstrumentFamily::kBench,
     .settingsToSave = kTc3MaxSaves,
     .dataErase = DataErase::kAnswerYes},
    {.code = "LM09",
     .name = "LuxMeter LM-9",
     .restartDelayMs = 2000,
     .saveSettings = true,
     .eraseData = true,
     .checkBattery = true,
     .setClock = true,
     .updateErasesData = true},
    {.code = "ST",
     .name = "Stoma Gauge 40",
     .restartDelayMs = 7000,
     .saveSettings = true,
     .eraseData = true,
     .checkBattery = true,
     .setClock = true,
     .updateErasesData = true,
     .minimumVersion = kAnyVersion,
     .family = InstrumentFamily::kBench,
     .settingsToSave = kStomaGaugeSaves,
     .dataErase = DataErase::kAnswerYes},
    {.code = "Solum-TE",
     .name = "Solum-TE",
     .restartDelayMs = 1000,
     .minimumVersion = kAnyVersion,
     .family = InstrumentFamily::kSensor},
    {.code = "ISVX",
     .name = "Isotherm VX",
     .restartDelayMs = 2000,
     .saveSettings = true,
     .eraseData = true,
     .setClock = true,
     .updateErasesData = true,
     .minimumVersion = kAnyVersion,
     .family = InstrumentFamily::kBench,
     .settingsToSave = kIsothermVxSaves,
     .dataErase = DataErase::kAnswerYes,
     .clock = ClockSetting::kLocalSeconds},
    {.code = "HM3",
     .name = "Hygrometer Mk 3B",
     .restartDelayMs = 2000,
     .saveSettings = true,
     .serviceLogin = true,
     .minimumVersion = 351,
     .family = InstrumentFamily::kBench,
     .settingsToSave = kHygrometerMk3BSaves},
    {.code = "SCD",
     .name = "Solum Comm Dev",
     .restartDelayMs = 7000,
     .checkBattery = true,
     .minimumVersion = kAnyVersion,
     .loggerModel = kLoggerCommDevice},
};

}  // namespace

// Out-of-range indexes, negative or 14 and above, give the UNKNOWN row, so callers always get a
// valid row; for example, -1 or 20 gives row 0.
const InstrumentModelRow& InstrumentModelAt(int modelIndex) {
  return kRows[modelIndex >= 0 && modelIndex < kInstrumentModelRows ? modelIndex : kModelUnknown];
}

int FindInstrumentModelCode(const char* code) {
  // The search starts at 1, so the UNKNOWN row's code never matches and a code of "UNKNOWN" still
  // yields 0.
  for (int modelIndex = 1; modelIndex < kInstrumentModelRows; ++modelIndex) {
    // Case matters here: "tz3" finds nothing and gives 0, while IdentifyInstrumentModel maps it to
    // 1.
    if (std::strcmp(code, kRows[modelIndex].code) == 0) return modelIndex;
  }
  return kModelUnknown;
}

int IdentifyInstrumentModel(const char* code) {
  // The codes differ even with case ignored, so the first match is the only one; "Tz30" gives 3,
  // not the Tz3's 1.
  for (int modelIndex = 1; modelIndex < kInstrumentModelRows; ++modelIndex) {
    if (strcasecmp(code, kRows[modelIndex].code) == 0) return modelIndex;
  }
  return kModelUnknown;
}

}  // namespace vorobsl
