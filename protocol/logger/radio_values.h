// The logger's radio values: channel ("rch", 0..6), sub-channel ("rsch",
// 0..0xFFFF) and the module's firmware version ("rver", four hexadecimal
// digits), each selected by its setting bit (kSettingRadioChannel,
// kSettingRadioSubChannel, kSettingRadioVersion).
#pragma once

#include <cstdint>

#include "model/setting_bits.h"

namespace vorobsl {

// The value's name, as the relayed commands and the log lines spell it.
inline const char* RadioValueName(uint32_t bit) {
  switch (bit) {
    case kSettingRadioChannel:
      return "rch";
    case kSettingRadioSubChannel:
      return "rsch";
    default:
      return "rver";
  }
}

}  // namespace vorobsl
