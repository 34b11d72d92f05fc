// The simulated models whose settings an update keeps, and the instrument
// side of the settings targets: the first input byte picks the model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/instrument_state.h"
#include "sim/sim_model.h"

namespace vorobsl::fuzz {

// Every simulated model whose family keeps settings, in table order.
const std::vector<const sim::SimModel*>& ModelsWithSettings();
// The model the byte picks.
const sim::SimModel& PickModelWithSettings(uint8_t pick);

// Sets key to value as "set -KEY VALUE" would, logged in: a value the
// instrument refuses leaves the setting as it was.
void SetAsInstrumentWould(sim::InstrumentState* state, const std::string& key,
                          const std::string& value);

}  // namespace vorobsl::fuzz
