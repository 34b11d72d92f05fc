// The state file: an instrument saved between runs of the simulator, so that
// an update interrupted in one run can be finished by the next.
//
// A text file, one item a line:
//   VoroBSL simulator state 1
//   model Tz3k              the model's table name
//   version 2.03            the configured version
//   mode active-bootloader  app, bootloader or active-bootloader
//   battery 85
//   records 1440
//   refused 0               a write was refused since the last application erase
//   setting KEY VALUE       one per setting; VALUE runs to the line end
//   setting-bytes KEY HEX   a setting whose value holds a byte outside
//                           printable ASCII (a name in another encoding, a
//                           control character), as hexadecimal byte pairs
//   flash ADDR HEX          32 bytes at ADDR, for every 32-byte block not blank
// Blocks not listed are erased, except the bootloader area, which always
// holds the bootloader.
#pragma once

#include <string>

#include "sim/instrument_state.h"

namespace vorobsl::sim {

// Writes state to path (through a temporary file, so a reader never sees half
// a file); false with the reason in error.
bool SaveStateFile(const InstrumentState& state, const std::string& path, std::string* error);

// Reads path into state; false with the reason in error (the file is missing,
// or a line is not understood).
bool LoadStateFile(const std::string& path, InstrumentState* state, std::string* error);

}  // namespace vorobsl::sim
