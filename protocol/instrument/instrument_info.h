// InstrumentInfo: a bench instrument's settings, and the table of the
// "get -x" / "set -x value" commands that move each of them.
//
// One bit per setting selects it in GetInstInfo and SetInstInfo and marks the
// fields that hold a value; the settings file uses the same bits and the
// command words as its keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "model/setting_bits.h"

namespace vorobsl {

struct InstrumentInfo {
  uint32_t flags;  // bits of the settings that hold a value
  int8_t type;     // kind of the instrument these values belong to
  char sn[16];
  char build[17];
  int32_t lang;
  int32_t contr;
  int32_t units;
  int32_t interval;
  char config[32];
  char autosec[64];
  char fvals[64];
  char uvals[64];
  char adc[17];
  char adccal[64];
  char wtcal[64];
  char p1offset[64];
};

// One setting: its bit, its command word (also its key in the settings file),
// how its answer is read and how its changes are logged. A setting is either
// a number or a text.
struct InfoSetting {
  uint32_t bit;
  const char* word;  // "sn": "get -sn\r", "set -sn %s\r"
  size_t answerSize;
  uint32_t readTimeoutMs;
  int32_t InstrumentInfo::*number;           // null for a text
  std::span<char> (*text)(InstrumentInfo&);  // null for a number
  const char* foundName;                     // "GetInstInfo found <foundName> ..."
  const char* setName;                       // "SetInstInfo set <setName> to ..."; null: read only
};

// The row of bit, or null when no setting has it (kInfoType, unknown bits).
const InfoSetting* FindInfoSetting(uint32_t bit);

// The setting's value in info as it is sent and logged (numbers in signed
// decimal), cut to fit text.
void InfoValueText(const InfoSetting& setting, InstrumentInfo& info, std::span<char> text);

}  // namespace vorobsl
