// The radio module's own AT command mode, the second way to its values: an
// older Tz3 cannot relay "get -rch" and its like, so its module is configured
// directly, through the logger's pass-through. bits (radio_values.h) says on
// entry what to do and on return what was done; a value whose pointer is null
// is left out.
#pragma once

#include <cstdint>

#include "protocol/logger/solum_protocol.h"

namespace vorobsl {

// Reads or writes the radio values in AT command mode (the version is read
// only); the logger must already pass bytes through. 1; kPartlyDone when some
// were done and others failed; kNoRadioTraits when the module does not enter
// command mode; kMissingArgument without bits; or the failing command's code.
int Rq7Config(Solum_Protocol* link, int32_t* channel, int32_t* subChannel, char* version, int mode,
              uint32_t* bits);

}  // namespace vorobsl
