#include "protocol/logger/model_lookup.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "host/result_codes.h"
#include "protocol/logger/answer_text.h"

namespace vorobsl {

int LookupInstrumentModel(const char* line, InstrumentModel* record) {
  if (record == nullptr || line == nullptr || line[0] == '\0') return kMissingArgument;
  *record = InstrumentModel{};
  CopyText(record->versionLine, sizeof record->versionLine, line);

  if (std::strchr(line, '.') != nullptr) {
    char code[33] = {};
    int major = 0;
    int minor = 0;
    int revision = 0;
    if (std::sscanf(line, "%32s %d.%1d%1d", code, &major, &minor, &revision) < 3) {
      return kNotUnderstood;
    }
    // A negative version is no version: taken unsigned it would pass every threshold.
    const int32_t version = VersionNumber(major, minor, revision);
    if (version < 0) return kNotUnderstood;
    record->version = static_cast<uint32_t>(version);
    for (int row = 1; row < kInstrumentModelRows; ++row) {
      const InstrumentModelRow& found = InstrumentModelAt(row);
      if (strcasecmp(code, found.code) != 0) continue;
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

  const InstrumentModelRow& row = InstrumentModelAt(record->modelIndex);
  record->supported = row.minimumVersion != kNoVersion &&
                      static_cast<int64_t>(record->version) >= row.minimumVersion;
  if (record->modelIndex == kModelUnknown) {
    CopyText(record->modelName, sizeof record->modelName, row.name);
    return kNotUnderstood;
  }
  return 1;
}

}  // namespace vorobsl
