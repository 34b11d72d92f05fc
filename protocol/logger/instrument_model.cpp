/*
 * Holds a fixed table of instrument models keyed by the code at the start of a version line, and
 * turns such a line into an InstrumentModel record. LookupInstrumentModel parses the code and
 * version, copies the matching row's delay and step flags into the record, and decides whether the
 * version is supported. InstrumentModelAt gives bounds-checked access to the same rows, and
 * FindInstrumentModelCode finds a row by its exact code.
 */
#include "protocol/logger/instrument_model.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "host/result_codes.h"
#include "protocol/logger/answer_text.h"

namespace vorobsl {

namespace {

// Minimum versions: kAlways lets any version pass, and kNever makes a model unsupported at every
// version.
constexpr int32_t kAlways = 0;
constexpr int32_t kNever = -1;

// clang-format off
constexpr InstrumentModelRow kRows[kInstrumentModelRows] = {
    //  code        name                delay  save erase batt login clock post wipes  supported from
    {"UNKNOWN",  "UNKNOWN",           0,    0, 0, 0, 0, 0, 0, 0, kNever},
    {"TZ3",      "Tz3",               1000, 1, 0, 1, 0, 1, 1, 1, kNever},
    {"TZ3K",     "Tz3k",              1000, 1, 0, 1, 0, 1, 1, 1, kAlways},
    {"TZ30",     "Tz30",              6000, 1, 1, 1, 0, 1, 1, 1, 103},
    {"VS",       "Relaymaster",       6000, 1, 1, 1, 0, 0, 1, 1, 105},
    {"WM",       "Webmarshal",        4000, 1, 1, 0, 0, 0, 1, 1, kNever},
    {"HYGRL",    "Hygrometer L",      8500, 1, 0, 0, 1, 0, 0, 0, 118},
    {"TC",       "TC3 Max",           7000, 1, 1, 1, 0, 1, 0, 1, kAlways},
    {"LM09",     "LuxMeter LM-9",     2000, 1, 1, 1, 0, 1, 0, 1, kNever},
    {"ST",       "Stoma Gauge 40",    7000, 1, 1, 1, 0, 1, 0, 1, kAlways},
    {"Solum-TE", "Solum-TE",          1000, 0, 0, 0, 0, 0, 0, 0, kAlways},
    {"ISVX",     "Isotherm VX",       2000, 1, 1, 0, 0, 1, 0, 1, kAlways},
    {"HM3",      "Hygrometer Mk 3B",  2000, 1, 0, 0, 1, 0, 0, 0, 351},
    {"SCD",      "Solum Comm Dev",    7000, 0, 0, 1, 0, 0, 0, 0, kAlways},
};
// clang-format on

}  // namespace

const InstrumentModelRow& InstrumentModelAt(int row) {
  // An index outside the table returns the unknown row instead.
  return kRows[row >= 0 && row < kInstrumentModelRows ? row : kModelUnknown];
}

int LookupInstrumentModel(const char* line, InstrumentModel* record) {
  if (record == nullptr || line == nullptr || line[0] == '\0') return kMissingArgument;
  *record = InstrumentModel{};
  CopyText(record->versionLine, sizeof record->versionLine, line);

  // A line without '.' is kept only as text, and no model is matched from it.
  if (std::strchr(line, '.') != nullptr) {
    char code[33] = {};
    int major = 0;
    int minor = 0;
    int revision = 0;
    // Codes of up to 32 characters fit code[33]; fewer than 3 fields, as in "TZ30 1", are not
    // understood.
    if (std::sscanf(line, "%32s %d.%1d%1d", code, &major, &minor, &revision) < 3) {
      return kNotUnderstood;
    }
    // A negative version is no version: taken unsigned it would pass every threshold.
    const int32_t version = VersionNumber(major, minor, revision);
    if (version < 0) return kNotUnderstood;
    record->version = static_cast<uint32_t>(version);
    // Row 0 is the unknown row and is never matched; the comparison ignores case, so "tz30" finds
    // "TZ30".
    for (int row = 1; row < kInstrumentModelRows; ++row) {
      if (strcasecmp(code, kRows[row].code) != 0) continue;
      const InstrumentModelRow& found = kRows[row];
      record->modelIndex = static_cast<int8_t>(row);
      CopyText(record->modelName, sizeof record->modelName, found.name);
      record->restartDelayMs = found.restartDelayMs;
      record->saveSettings = found.saveSettings;
      record->eraseData = found.eraseData;
      record->checkBattery = found.checkBattery;
      record->serviceLogin = found.serviceLogin;
      record->setClock = found.setClock;
      record->postInit = found.postInit;
      break;
    }
  }

  const int32_t minimum = kRows[record->modelIndex].minimumVersion;
  // Example: a TZ30 line at 1.05 gives 105, at least 103, so it is supported, while a VS line at
  // 1.04 gives 104, below 105, and is not.
  record->supported = minimum != kNever && static_cast<int64_t>(record->version) >= minimum;
  // An unmatched code still gets the unknown name and a supported flag before the failure is
  // returned.
  if (record->modelIndex == kModelUnknown) {
    CopyText(record->modelName, sizeof record->modelName, kRows[kModelUnknown].name);
    return kNotUnderstood;
  }
  return 1;
}

int FindInstrumentModelCode(const char* code) {
  for (int row = 1; row < kInstrumentModelRows; ++row) {
    // Unlike the lookup, this match is case-sensitive: "tz3k" gives kModelUnknown.
    if (std::strcmp(code, kRows[row].code) == 0) return row;
  }
  return kModelUnknown;
}

}  // namespace vorobsl
