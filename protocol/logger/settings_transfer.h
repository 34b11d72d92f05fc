// DeviceSettings: moves a chosen set of settings between a logger and a
// LoggerSettings record, one settings command after the other.
#pragma once

#include <cstdint>

#include "protocol/logger/solum_protocol.h"

namespace vorobsl {

// mask names the settings wanted (kSettingName ...) and returns those
// obtained. kReadFromLogger reads into the link and copies the link's whole
// LoggerSettings to record; kWriteToLogger first replaces the link's settings
// with record, then writes the wanted ones (read-only bits are skipped). A
// logger that stops answering is logged in to again and the failed command
// repeated. 1; kNotSupported when settings were wanted and none was obtained;
// kPartlyDone; kNoAnswer when reconnecting did not help; kEchoedCommand,
// kRelayActive or kEmptyName, which stop the transfer at once;
// kUnsupportedKind for an older logger below 1.10; kMissingArgument; kOutOfRange.
// refused (when given) gets the wanted settings whose commands were sent and
// failed for good (refused, garbled, unanswered); a setting the logger does
// not have by its capabilities is not among them.
int DeviceSettings(Solum_Protocol* link, LoggerSettings* record, uint32_t* mask, int mode,
                   uint32_t* refused = nullptr);

}  // namespace vorobsl
