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
  if (model.row == kModelTz3k) return key != "build";  // its capabilities hold no build command
  if (key == "data") return model.row == kModelRelaymaster;  // the only logger that saves it
  if (FamilyOf(model.row) != InstrumentFamily::kBench) return true;
  if (key == "build") return false;
  if (model.row == kModelIsothermVx && key == "sec") return false;
  return !(model.row == kModelHygrometerMk3B && key == "sn");  // its row keeps adccal and config
}

}  // namespace vorobsl::testing
