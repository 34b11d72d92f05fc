// The logger's radio module (radio_values.h), through the commands current
// firmware relays ("get -rch" and its like); an older Tz3 is handed on to the
// module's own AT command mode (radio_at_mode.h). bits says on entry what to
// do and on return what was done; a value whose pointer is null is left out.
#pragma once

#include <cstdint>

#include "protocol/logger/solum_protocol.h"

namespace vorobsl {

// Reads or writes the radio values (the version is read only). 1; kNoRadio;
// kPartlyDone when some were done and others failed; 0 when the logger gave
// only empty answers; kNotSupported without the radio capability;
// kNoAnswer for an older logger other than the Tz3; kMissingArgument without
// bits; or the failing command's code.
int MSRadioCommand(Solum_Protocol* link, int32_t* channel, int32_t* subChannel, char* version,
                   int mode, uint32_t* bits);

// -1 while the traits are unknown, 1 when they say a radio is fitted, else 0.
int TraitRadioState(const Solum_Protocol* link);

}  // namespace vorobsl
