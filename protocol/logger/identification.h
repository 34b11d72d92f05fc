// Which logger is on the line: model, firmware version and the commands it knows.
//
// Current firmware answers "get -ver" with one line such as "TZ3K 2.04"; the
// older Tz3 firmware answers it with an error and tells its identity in the
// listing of "show". The result lives in the link's LoggerSettings.
#pragma once

#include "protocol/logger/solum_protocol.h"

namespace vorobsl {

// Asks "get -ver" and decodes the answer into the link's settings. noShow = 1
// leaves an older logger's "show" listing unread. 1 when identified;
// kBootloaderActive / kBootloaderWaiting when the logger's bootloader answered;
// kNoAnswer; kNotUnderstood; kEchoedCommand; or DeviceCommand's code. A failure
// clears model, newFirmware, modelName, versionText and version.
int VerCommand(Solum_Protocol* link, int noShow);

// Reads an older logger's "show" listing. With identityOut null it fills the
// link's settings; with a buffer of at least 9 bytes it only reads the
// logger's ID into it. 1; kUnsupportedKind for firmware below 1.10;
// kOutOfRange for a logger with current firmware; kNotUnderstood; or, when
// only the ID is wanted, DeviceCommand's code.
int ParseShowCommand(Solum_Protocol* link, char* identityOut);

// Sets the capability bits from model, newFirmware and version.
void ComputeCapabilities(Solum_Protocol* link);

// "Tz3k" for kLoggerTz3k ...; "Unknown" for codes outside the table.
const char* LoggerModelName(int model);

}  // namespace vorobsl
