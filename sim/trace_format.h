// The --trace lines: every exchange with the instrument, readable.
//
//   [    12.004] host > get -ver\r
//   [    12.013] sim  < \rTZ3K 2.03\r>
//   [    12.500] host x boot ZUPH\r          (not heard: silence, a drop, a restart)
//   [    12.600] sim  * bootloader waiting for a connection
// Control characters are written as \r, \n, \t or \xNN.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sim/instrument.h"

namespace vorobsl::sim {

std::string Printable(std::string_view bytes);

// One trace line (with its '\n'); atMs counts from the server's start.
std::string FormatTrace(TraceKind kind, uint32_t atMs, std::string_view text);

}  // namespace vorobsl::sim
