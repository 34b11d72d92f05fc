// Confirming the erasure of a logger's stored measurements.
#pragma once

#include "protocol/logger/solum_protocol.h"

namespace vorobsl {

// Checks that the logger is still the one logged in to (its name; a logger
// without a name passes when none was known for it), then confirms the
// erasure with "yes". 1 when the logger confirmed;
// kIdentityMismatch when its identity could not be read or differs;
// kDataFlashFail when its storage reports errors or it did not answer;
// kNotUnderstood; or DeviceCommand's code.
int EraseData(Solum_Protocol* link);

}  // namespace vorobsl
