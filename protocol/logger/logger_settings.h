// LoggerSettings: everything the link knows about the connected logger, and
// the bit sets that describe it (capabilities, traits; the valid settings use
// the bits of model/setting_bits.h).
//
// The record is copied whole between the link, the settings transfer and the
// settings file, so it stays a plain record of fixed-size, NUL-terminated texts.
#pragma once

#include <cstdint>

#include "model/instrument_model.h"  // the logger model codes (LoggerSettings::model)
#include "model/setting_bits.h"

namespace vorobsl {

// Capability bits (LoggerSettings::capabilities): which commands the logger understands.
inline constexpr uint32_t kCapBaudChange = 0x00001;
inline constexpr uint32_t kCapWake = 0x00010;  // measurement interval and PADC
inline constexpr uint32_t kCapPorts = 0x00020;
inline constexpr uint32_t kCapTraitCommand = 0x00040;  // "get -trait"; otherwise derived
inline constexpr uint32_t kCapRadio = 0x00100;
inline constexpr uint32_t kCapRadioMode = 0x00200;
inline constexpr uint32_t kCapClock = 0x01000;
inline constexpr uint32_t kCapAdcCalibration = 0x10000;
inline constexpr uint32_t kCapDataAndBuild = 0x20000;  // data parameter and build number

// Trait word bits (LoggerSettings::traits).
inline constexpr int32_t kTraitsKnown = 0x4000;
inline constexpr int32_t kTraitRadio = 0x0001;

// The mode argument of every settings command and of the settings transfer.
inline constexpr int kReadFromLogger = 0;
inline constexpr int kWriteToLogger = 1;

struct LoggerSettings {
  uint32_t validMask;
  uint32_t capabilities;
  int8_t model;
  char modelName[32];
  uint8_t newFirmware;  // understood "get -ver"; clear for the older "show" command set
  char deviceName[9];
  char serialNumber[16];
  char versionText[24];  // identification line, e.g. "TZ3K 2.04" (up to 20 characters)
  int32_t version;       // major*100 + minor*10 + revision; 0 when unknown
  int32_t traits;
  char buildInfo[17];
  uint32_t measureInterval;
  uint8_t ports[5];
  int32_t padcHz;
  uint8_t adc30First[5];
  uint8_t adc30Second[5];
  uint8_t adc15First[5];
  uint8_t adc15Second[5];
  int32_t dataParameter;
  uint32_t radioMode;
  int32_t radioChannel;
  int32_t radioSubChannel;
  char radioVersion[9];  // four hexadecimal digits
};

}  // namespace vorobsl
