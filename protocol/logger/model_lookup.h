// Which model an identification line names ("TZ3K 2.04"), as the record the
// update workflow steers by.
#pragma once

#include "model/instrument_model.h"

namespace vorobsl {

// 1 when line names a known model (record filled from its row, version and
// supported set), kNotUnderstood otherwise (record holds the line, and
// "UNKNOWN"), kMissingArgument for no line or record.
int LookupInstrumentModel(const char* line, InstrumentModel* record);

}  // namespace vorobsl
