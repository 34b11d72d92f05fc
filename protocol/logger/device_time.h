// Setting a logger's clock to the PC's local time.
#pragma once

#include <cstdint>

#include "protocol/logger/solum_protocol.h"

namespace vorobsl {

// Sets the logger's clock to now (mode 1 with *seconds 0, the only use). On
// return *seconds holds the time set as local-time seconds since 2000-01-01
// 00:00. 1 when the date was confirmed; kNotSupported (seconds -1) without the
// clock capability; kNotUnderstood for an unconfirmed date or no system time;
// kOutOfRange for any other request; kMissingArgument; or DeviceCommand's code.
int DeviceTime(Solum_Protocol* link, int32_t* seconds, int mode);

}  // namespace vorobsl
