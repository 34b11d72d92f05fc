// What a simulated instrument keeps across port opens and, through the state
// file, across runs of the simulator: its kind, which program runs, its flash,
// its settings, its battery and its stored measurements.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sim/flash_memory.h"
#include "sim/sim_model.h"

namespace vorobsl::sim {

enum class SimMode {
  kApp,               // the application firmware runs
  kBootloader,        // the bootloader waits for a connection ('$')
  kActiveBootloader,  // a bootloader connection is open ("?\r" to the probe)
};

// "app", "bootloader", "active-bootloader".
const char* ModeName(SimMode mode);
bool ParseMode(std::string_view name, SimMode* mode);

struct InstrumentState {
  const SimModel* model = nullptr;
  // The version it was configured with: what firmware without an identity
  // block reports (firmware_check.h).
  std::string version;
  SimMode mode = SimMode::kApp;
  FlashMemory flash;
  SimSettings settings;
  int battery = 85;         // percent
  uint32_t records = 1440;  // measurements in its data memory
};

// An instrument as it leaves the factory: the factory image in flash and the
// model's starting settings (its defaults when uninitialized).
InstrumentState MakeInstrumentState(const SimModel& model, std::string version, SimMode mode,
                                    bool uninitialized);

}  // namespace vorobsl::sim
