// The conversations the fuzz targets drive, one per engine layer, each over
// the port devices of the context given: the fuzzer's line in the targets, the
// simulator when seeds are recorded (record_seeds.cpp). steps chooses which
// operations run after the connection; kAllSteps runs them all.
#pragma once

#include <cstdint>
#include <string_view>

#include "serial/engine_context.h"

namespace vorobsl::fuzz {

inline constexpr const char* kFuzzPortName = "fuzzport";
inline constexpr uint8_t kAllSteps = 0xFF;

// Connects a logger link, then per step: reads every setting, writes them
// back, sets the clock, reads the radio values, reads the "show" identity,
// erases the data; and disconnects.
void RunLoggerSession(EngineContext& context, uint8_t steps);

// Opens the port and, per step, talks to the SDI-12 sensor: its settings, its
// address, its calibration, a measurement request.
void RunSdi12Session(EngineContext& context, uint8_t steps);

// Connects to the bootloader, then per step: erases the flash, programs the
// built-in image, writes the vectors; and disconnects.
void RunBootloaderSession(EngineContext& context, uint8_t steps);

}  // namespace vorobsl::fuzz
