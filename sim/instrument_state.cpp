/*
 * Maps each mode to its name and back, and builds an instrument state as it leaves the factory.
 */
#include "sim/instrument_state.h"

#include <utility>

namespace vorobsl::sim {

namespace {

struct ModeText {
  SimMode mode;
  const char* name;
};

constexpr ModeText kModes[] = {
    {SimMode::kApp, "app"},
    {SimMode::kBootloader, "bootloader"},
    {SimMode::kActiveBootloader, "active-bootloader"},
};

}  // namespace

const char* ModeName(SimMode mode) {
  for (const ModeText& entry : kModes) {
    if (entry.mode == mode) return entry.name;
  }
  // A value outside the table reads as "app".
  return "app";
}

bool ParseMode(std::string_view name, SimMode* mode) {
  for (const ModeText& entry : kModes) {
    // An unknown name returns false and leaves *mode unchanged.
    if (name == entry.name) {
      *mode = entry.mode;
      return true;
    }
  }
  return false;
}

InstrumentState MakeInstrumentState(const SimModel& model, std::string version, SimMode mode,
                                    bool uninitialized) {
  InstrumentState state;
  state.model = &model;
  state.version = std::move(version);
  state.mode = mode;
  // The factory image has no identity block, so the firmware identifies with the version given
  // here.
  LoadFactoryImage(&state.flash);
  state.settings = uninitialized ? DefaultSettings(model) : InitialSettings(model);
  return state;
}

}  // namespace vorobsl::sim
