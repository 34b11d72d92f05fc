// Every setting an instrument's settings file holds comes back from the file
// alone: for each model the simulator offers, the settings are saved from one
// instrument and restored, by a protocol object that knows nothing but the
// file, into a factory-fresh one of the same model.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "log/voro_log.h"
#include "model/instrument_model.h"
#include "protocol/instrument/voro_protocol.h"
#include "tests/sim/sim_fixture.h"
#include "tests/support/kept_settings.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl {
namespace {

using sim::SimModel;
using sim::testing::Faults;
using sim::testing::kPortName;
using sim::testing::MakeInstrument;

// Connects a protocol object to instrument and runs step on it.
template <typename Step>
void WithProtocol(HostClock& clock, sim::Instrument& instrument, Step step) {
  sim::SimLine line(&instrument, kPortName, clock);
  EngineContext context(line.Seams());
  Voro_protocol protocol(SilentLog(), context);
  InstrumentModel model{};
  ASSERT_GE(protocol.VPConnect(kPortName, 2, 3, &model), 0);
  step(protocol);
  protocol.VPDisconnect();
}

TEST(SettingsRoundTripTest, EveryKeptSettingOfEveryModelComesBackFromTheFile) {
  testing::VirtualClock clock;
  testing::TempDir dir;
  for (const SimModel& model : sim::SimModels()) {
    const char* name = sim::ModelName(model);
    SCOPED_TRACE(name);
    if (FamilyOf(model.modelIndex) == InstrumentFamily::kNone) continue;  // keeps no settings
    const std::string path = dir.File(std::string(name) + ".settings.txt");

    const std::unique_ptr<sim::Instrument> old = MakeInstrument(name);
    WithProtocol(clock, *old, [&](Voro_protocol& p) { EXPECT_EQ(p.VPSaveInfo(path.c_str()), 1); });
    const std::unique_ptr<sim::Instrument> fresh = MakeInstrument(name, Faults({"uninitialized"}));
    WithProtocol(clock, *fresh,
                 [&](Voro_protocol& p) { EXPECT_EQ(p.VPRestoreInfo(path.c_str(), nullptr), 1); });

    for (const sim::SettingSpec& setting : model.settings) {
      if (!testing::KeptByUpdate(model, setting)) continue;
      EXPECT_EQ(fresh->State().settings.at(setting.key), old->State().settings.at(setting.key))
          << setting.key;
    }
  }
}

// A name holding "sn", a value holding another key: each key still finds its own line.
TEST(SettingsRoundTripTest, KeysInsideValuesAreNotTakenForKeys) {
  testing::VirtualClock clock;
  testing::TempDir dir;
  const std::string path = dir.File("Tz3k.settings.txt");
  sim::InstrumentState state = MakeInstrument("Tz3k")->State();
  state.settings["i"] = "wsn01";
  state.settings["build"] = "sn=\"X\"";
  sim::Instrument old(std::move(state), {}, sim::WireTiming());
  WithProtocol(clock, old, [&](Voro_protocol& p) { EXPECT_EQ(p.VPSaveInfo(path.c_str()), 1); });
  const std::unique_ptr<sim::Instrument> fresh = MakeInstrument("Tz3k", Faults({"uninitialized"}));
  WithProtocol(clock, *fresh,
               [&](Voro_protocol& p) { EXPECT_EQ(p.VPRestoreInfo(path.c_str(), nullptr), 1); });
  EXPECT_EQ(fresh->State().settings.at("i"), "wsn01");
  EXPECT_EQ(fresh->State().settings.at("sn"), "TK-040117");
}

}  // namespace
}  // namespace vorobsl
