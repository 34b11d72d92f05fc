// The settings an instrument keeps, one bit each: what a model's row selects
// to save, what the protocol layers ask for and report as held.
#pragma once

#include <cstdint>

namespace vorobsl {

// Loggers: what a caller asks the settings transfer for, what it obtained
// (LoggerSettings::validMask).
inline constexpr uint32_t kSettingName = 0x1;
inline constexpr uint32_t kSettingSerialNumber = 0x2;
inline constexpr uint32_t kSettingIdentity = 0x4;  // read only
inline constexpr uint32_t kSettingTraits = 0x8;    // read only
inline constexpr uint32_t kSettingWake = 0x10;
inline constexpr uint32_t kSettingPorts = 0x20;
inline constexpr uint32_t kSettingPadc = 0x40;
inline constexpr uint32_t kSettingDataParameter = 0x100;
inline constexpr uint32_t kSettingRadioMode = 0x200;
inline constexpr uint32_t kSettingRadioChannel = 0x400;
inline constexpr uint32_t kSettingRadioSubChannel = 0x800;
inline constexpr uint32_t kSettingRadioVersion = 0x1000;  // read only
inline constexpr uint32_t kSettingAdc30 = 0x2000000;
inline constexpr uint32_t kSettingAdc15 = 0x4000000;
inline constexpr uint32_t kSettingBuild = 0x8000000;
inline constexpr uint32_t kSettingRadioBits =
    kSettingRadioChannel | kSettingRadioSubChannel | kSettingRadioVersion;

// Bench instruments: InstrumentInfo::flags, GetInstInfo and SetInstInfo.
inline constexpr uint32_t kInfoSerialNumber = 0x2;
inline constexpr uint32_t kInfoType = 0x4;  // type holds the kind the values belong to
inline constexpr uint32_t kInfoLanguage = 0x8;
inline constexpr uint32_t kInfoContrast = 0x10;
inline constexpr uint32_t kInfoFvals = 0x20;
inline constexpr uint32_t kInfoUvals = 0x40;
inline constexpr uint32_t kInfoUnits = 0x80;
inline constexpr uint32_t kInfoAdc = 0x100;
inline constexpr uint32_t kInfoInterval = 0x200;  // read only
inline constexpr uint32_t kInfoAdcCal = 0x400;
inline constexpr uint32_t kInfoConfig = 0x800;
inline constexpr uint32_t kInfoWtcal = 0x1000;
inline constexpr uint32_t kInfoP1offset = 0x2000;
inline constexpr uint32_t kInfoAutosec = 0x4000;
inline constexpr uint32_t kInfoBuild = 0x8000;

}  // namespace vorobsl
