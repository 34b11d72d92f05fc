// The settings file's round trip: an instrument of the model the first byte
// picks holds the values the input gives (each a length byte and its
// characters, in the order of the model's settings, wherever the instrument
// takes them); its settings are saved, then restored into a factory-fresh
// instrument of the same model by a protocol that knows nothing but the file.
// Every setting an update keeps must come back equal.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/require.h"
#include "fuzz/settings_models.h"
#include "log/voro_log.h"
#include "protocol/instrument/voro_protocol.h"
#include "protocol/logger/device_name.h"
#include "sim/instrument.h"
#include "sim/sim_port.h"
#include "tests/support/kept_settings.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_clock.h"

using namespace vorobsl;
using vorobsl::fuzz::Require;

namespace {

// Connects a protocol to instrument and runs step on it.
template <typename Step>
void WithProtocol(HostClock& clock, sim::Instrument* instrument, Step step) {
  sim::SimLine line(instrument, "", clock);
  EngineContext context(line.Seams());
  Voro_protocol protocol(SilentLog(), context);
  InstrumentModel model{};
  Require(protocol.VPConnect("fuzzport", 2, 3, &model) >= 0, "the instrument connects");
  step(protocol);
  protocol.VPDisconnect();
}

// Values a logger can hold and the updater read back (the simulator takes
// more): a radio's channel is 0 to 6 on every radio, the measurement interval
// and the PADC rate are not negative, the ports are bytes, a logger's name
// follows the naming rules, and an answer holding "ERROR", "Unsupported" or a
// '?' is the logger's refusal, whatever else it holds.
bool Readable(const std::string& key, const std::string& value) {
  if (key == "ports") {
    std::istringstream numbers(value);
    for (long port = 0; numbers >> port;) {
      if (port < 0 || port > 255) return false;
    }
  }
  if (key == "rch" && std::strtoul(value.c_str(), nullptr, 16) > 6) return false;
  if ((key == "w" || key == "padc") && std::strtol(value.c_str(), nullptr, 10) < 0) return false;
  if (key == "i" && CheckDeviceName(value.c_str()) != 1) return false;
  return value.find('?') == std::string::npos && value.find("ERROR") == std::string::npos &&
         value.find("Unsupported") == std::string::npos;
}

// Numbers come back in the updater's own spelling ("007" as "7"): equal
// when their numbers are.
bool SameValue(const sim::SettingSpec& setting, const std::string& a, const std::string& b) {
  if (setting.type == sim::SettingType::kText || setting.type == sim::SettingType::kSensorOnly) {
    return a == b;
  }
  const int base = setting.type == sim::SettingType::kHex ? 16 : 10;
  std::istringstream left(a);
  std::istringstream right(b);
  std::string x;
  std::string y;
  while (left >> x) {
    if (!(right >> y) ||
        std::strtol(x.c_str(), nullptr, base) != std::strtol(y.c_str(), nullptr, base)) {
      return false;
    }
  }
  return !(right >> y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const testing::TempDir dir;
  const std::string path = dir.File("round-trip.settings.txt");
  fuzz::FuzzInput input(data, size);
  const sim::SimModel& model = fuzz::PickModelWithSettings(input.Byte());
  testing::VirtualClock clock;

  sim::InstrumentState state =
      sim::MakeInstrumentState(model, model.version, sim::SimMode::kApp, false);
  for (const sim::SettingSpec& setting : model.settings) {
    if (!testing::KeptByUpdate(model, setting) || setting.type == sim::SettingType::kSensorOnly) {
      continue;
    }
    // An empty value reads from the file as no value: the new firmware's
    // default stays, by the file's rules.
    const std::string value(input.Take(input.Byte()));
    if (value.empty() || !Readable(setting.key, value)) continue;
    fuzz::SetAsInstrumentWould(&state, setting.key, value);
  }
  sim::Instrument old(std::move(state), {}, sim::WireTiming());
  // An instrument whose settings cannot be saved (an empty name) is not updated.
  int saved = 0;
  WithProtocol(clock, &old, [&](Voro_protocol& p) { saved = p.VPSaveInfo(path.c_str()); });
  if (saved != 1) return 0;

  sim::FaultSet factoryFresh;
  factoryFresh.uninitialized = true;
  sim::Instrument fresh(sim::MakeInstrumentState(model, model.version, sim::SimMode::kApp, true),
                        factoryFresh, sim::WireTiming());
  WithProtocol(clock, &fresh, [&](Voro_protocol& p) {
    const int restored = p.VPRestoreInfo(path.c_str(), nullptr);
    if (restored != 1) std::fprintf(stderr, "VPRestoreInfo: %d\n", restored);
    Require(restored == 1, "restored");
  });
  for (const sim::SettingSpec& setting : model.settings) {
    if (!testing::KeptByUpdate(model, setting)) continue;
    const std::string& before = old.State().settings.at(setting.key);
    const std::string& after = fresh.State().settings.at(setting.key);
    if (!SameValue(setting, before, after)) {
      std::fprintf(stderr, "%s: \"%s\" came back as \"%s\"\n", setting.key, before.c_str(),
                   after.c_str());
      Require(false, "every kept setting comes back equal");
    }
  }
  return 0;
}
