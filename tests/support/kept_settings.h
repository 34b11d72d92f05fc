// Which of a simulated model's settings an update keeps: what a round trip
// through the settings file must give back.
#pragma once

#include <string>

#include "model/instrument_model.h"
#include "sim/sim_model.h"

namespace vorobsl::testing {

// Not kept: the read-only settings, the clock (set from the PC's time), and
// what the model's row leaves out.
inline bool KeptByUpdate(const sim::SimModel& model, const sim::SettingSpec& setting) {
  const std::string key = setting.key;
  if (setting.type == sim::SettingType::kReadOnly || key == "t" || key == "d") return false;
  // The Tz3k's capabilities hold no build command.
  if (model.modelIndex == kModelTz3k) return key != "build";
  if (key == "data") return model.modelIndex == kModelRelaymaster;  // the only logger that saves it
  if (FamilyOf(model.modelIndex) != InstrumentFamily::kBench) return true;
  if (key == "build") return false;
  if (model.modelIndex == kModelIsothermVx && key == "sec") return false;
  // The Hygrometer Mk 3B's row keeps adccal and config.
  return !(model.modelIndex == kModelHygrometerMk3B && key == "sn");
}

}  // namespace vorobsl::testing
