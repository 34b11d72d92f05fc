#include "model/instrument_model.h"

#include <cstring>

#include "model/setting_bits.h"

namespace vorobsl {

namespace {

constexpr InstrumentFamily kNone = InstrumentFamily::kNone;
constexpr InstrumentFamily kLogger = InstrumentFamily::kLogger;
constexpr InstrumentFamily kBench = InstrumentFamily::kBench;
constexpr InstrumentFamily kSensor = InstrumentFamily::kSensor;
constexpr DataErase kNoErase = DataErase::kUnsupported;
constexpr DataErase kEraseCommand = DataErase::kLogger;
constexpr DataErase kAnswerYes = DataErase::kAnswerYes;

// The settings worth keeping, by model.
constexpr uint32_t kTz3kSaves = kSettingName | kSettingSerialNumber | kSettingIdentity |
                                kSettingWake | kSettingPorts | kSettingPadc | kSettingBuild;
constexpr uint32_t kTz30Saves = kSettingName | kSettingSerialNumber | kSettingIdentity |
                                kSettingTraits | kSettingWake | kSettingPorts | kSettingPadc |
                                kSettingRadioMode | kSettingRadioBits | kSettingAdc30 |
                                kSettingAdc15 | kSettingBuild;
constexpr uint32_t kRelaymasterSaves = kSettingName | kSettingSerialNumber | kSettingIdentity |
                                       kSettingDataParameter | kSettingRadioChannel |
                                       kSettingRadioSubChannel | kSettingBuild;
constexpr uint32_t kHygrometerLSaves =
    kInfoSerialNumber | kInfoLanguage | kInfoContrast | kInfoFvals | kInfoUvals;
constexpr uint32_t kTc3MaxSaves = kInfoSerialNumber | kInfoContrast | kInfoUnits | kInfoAdc;
constexpr uint32_t kStomaGaugeSaves = kInfoSerialNumber | kInfoContrast | kInfoFvals | kInfoUnits;
constexpr uint32_t kIsothermVxSaves =
    kInfoSerialNumber | kInfoAdcCal | kInfoWtcal | kInfoP1offset | kInfoAutosec;
constexpr uint32_t kHygrometerMk3BSaves = kInfoAdcCal | kInfoConfig;

// clang-format off
constexpr InstrumentModelRow kRows[kInstrumentModelRows] = {
    //  code        name               delay save erase batt login clock post wipes  supported
    //  family   saved                 data erase
    {"UNKNOWN",  "UNKNOWN",           0,    0, 0, 0, 0, 0, 0, 0, kNoVersion,
        kNone,   0,                    kNoErase},
    {"TZ3",      "Tz3",               1000, 1, 0, 1, 0, 1, 1, 1, kNoVersion,
        kNone,   0,                    kNoErase},
    {"TZ3K",     "Tz3k",              1000, 1, 0, 1, 0, 1, 1, 1, kAnyVersion,
        kLogger, kTz3kSaves,           kEraseCommand},
    {"TZ30",     "Tz30",              6000, 1, 1, 1, 0, 1, 1, 1, 103,
        kLogger, kTz30Saves,           kEraseCommand},
    {"VS",       "Relaymaster",       6000, 1, 1, 1, 0, 0, 1, 1, 105,
        kLogger, kRelaymasterSaves,    kEraseCommand},
    {"WM",       "Webmarshal",        4000, 1, 1, 0, 0, 0, 1, 1, kNoVersion,
        kNone,   0,                    kNoErase},
    {"HYGRL",    "Hygrometer L",      8500, 1, 0, 0, 1, 0, 0, 0, 118,
        kBench,  kHygrometerLSaves,    kNoErase},
    {"TC",       "TC3 Max",           7000, 1, 1, 1, 0, 1, 0, 1, kAnyVersion,
        kBench,  kTc3MaxSaves,         kAnswerYes},
    {"LM09",     "LuxMeter LM-9",     2000, 1, 1, 1, 0, 1, 0, 1, kNoVersion,
        kNone,   0,                    kNoErase},
    {"ST",       "Stoma Gauge 40",    7000, 1, 1, 1, 0, 1, 0, 1, kAnyVersion,
        kBench,  kStomaGaugeSaves,     kAnswerYes},
    {"Solum-TE", "Solum-TE",          1000, 0, 0, 0, 0, 0, 0, 0, kAnyVersion,
        kSensor, 0,                    kNoErase},
    {"ISVX",     "Isotherm VX",       2000, 1, 1, 0, 0, 1, 0, 1, kAnyVersion,
        kBench,  kIsothermVxSaves,     kAnswerYes},
    {"HM3",      "Hygrometer Mk 3B",  2000, 1, 0, 0, 1, 0, 0, 0, 351,
        kBench,  kHygrometerMk3BSaves, kNoErase},
    {"SCD",      "Solum Comm Dev",    7000, 0, 0, 1, 0, 0, 0, 0, kAnyVersion,
        kNone,   0,                    kNoErase},
};
// clang-format on

}  // namespace

const InstrumentModelRow& InstrumentModelAt(int row) {
  return kRows[row >= 0 && row < kInstrumentModelRows ? row : kModelUnknown];
}

int FindInstrumentModelCode(const char* code) {
  for (int row = 1; row < kInstrumentModelRows; ++row) {
    if (std::strcmp(code, kRows[row].code) == 0) return row;
  }
  return kModelUnknown;
}

}  // namespace vorobsl
