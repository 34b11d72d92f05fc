/*
 * Turns an identification line into an InstrumentModel record: a code and dotted version are
 * parsed from it, the code picks a row of the model table, and that row's switches are copied in
 * with a supported flag set from the row's minimum version.
 */
#include "protocol/logger/model_lookup.h"

#include <cstdio>
#include <cstring>

#include "host/result_codes.h"
#include "protocol/logger/answer_text.h"

namespace vorobsl {

int LookupInstrumentModel(const char* line, InstrumentModel* record) {
  if (record == nullptr || line == nullptr || line[0] == '\0') return kMissingArgument;
  *record = InstrumentModel{};
  CopyText(record->versionLine, sizeof record->versionLine, line);

  // A line without a dot skips the parsing: modelIndex and version stay 0, so row 0 is copied and
  // the result is kNotUnderstood.
  if (std::strchr(line, '.') != nullptr) {
    char code[33] = {};
    int major = 0;
    int minor = 0;
    int revision = 0;
    // "TZ3K 2.04" scans as code TZ3K, major 2, minor 0, revision 4; "TZ3K 2.0" still counts, with
    // revision left 0.
    if (std::sscanf(line, "%32s %d.%1d%1d", code, &major, &minor, &revision) < 3) {
      return kNotUnderstood;
    }
    // A negative version is no version: taken unsigned it would pass every threshold.
    const int32_t version = VersionNumber(major, minor, revision);
    if (version < 0) return kNotUnderstood;
    record->version = static_cast<uint32_t>(version);
    record->modelIndex = static_cast<int8_t>(IdentifyInstrumentModel(code));
  }

  // Row 0 names "UNKNOWN" and sets no switch: what an unknown model gets.
  const InstrumentModelRow& row = InstrumentModelAt(record->modelIndex);
  CopyText(record->modelName, sizeof record->modelName, row.name);
  record->restartDelayMs = row.restartDelayMs;
  record->saveSettings = row.saveSettings;
  record->eraseData = row.eraseData;
  record->checkBattery = row.checkBattery;
  record->serviceLogin = row.serviceLogin;
  record->setClock = row.setClock;
  record->postInit = row.postInit;
  // Widened so the signed minimum is compared with the version as a plain number: a minimum of 0
  // passes every version.
  record->supported = row.minimumVersion != kNoVersion &&
                      static_cast<int64_t>(record->version) >= row.minimumVersion;
  return record->modelIndex == kModelUnknown ? kNotUnderstood : 1;
}

}  // namespace vorobsl
