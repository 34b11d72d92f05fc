/*
 * Filters the simulator's model table, once on first use, to the models whose family is not kNone,
 * lets a byte pick among them, and applies a setting by sending a "set" command, logged in, to the
 * simulator's own command interpreter.
 */
#include "fuzz/settings_models.h"

#include "model/instrument_model.h"
#include "sim/command_interpreter.h"
#include "sim/firmware_check.h"
#include "sim/sim_faults.h"
#include "sim/sim_timing.h"

namespace vorobsl::fuzz {

const std::vector<const sim::SimModel*>& ModelsWithSettings() {
  static const std::vector<const sim::SimModel*> models = [] {
    std::vector<const sim::SimModel*> kept;
    for (const sim::SimModel& model : sim::SimModels()) {
      if (FamilyOf(model.modelIndex) != InstrumentFamily::kNone) kept.push_back(&model);
    }
    return kept;
  }();
  return models;
}

const sim::SimModel& PickModelWithSettings(uint8_t pick) {
  // The byte wraps: with three models, bytes 1, 4 and 7 all pick the second.
  return *ModelsWithSettings()[pick % ModelsWithSettings().size()];
}

void SetAsInstrumentWould(sim::InstrumentState* state, const std::string& key,
                          const std::string& value) {
  const sim::FirmwareVerdict firmware =
      sim::CheckFirmware(state->flash, *state->model, state->version);
  const sim::FaultSet faults;
  const sim::SimTiming timing = sim::WireTiming();
  bool loggedIn = true;
  sim::FirmwareContext context{*state->model,   firmware,       faults,   timing,
                               state->settings, state->records, loggedIn, state->battery};
  // Key "rch" with value "3" sends "set -rch 3".
  sim::InterpretCommand(context, "set -" + key + " " + value);
}

}  // namespace vorobsl::fuzz
