// The settings file read and restored: the first byte picks the model of a
// factory-fresh simulated instrument, the rest is the file's text. Whatever
// the file holds, nothing the host writes may carry a control character but
// the carriage return that ends a command.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "fuzz/require.h"
#include "fuzz/settings_models.h"
#include "log/voro_log.h"
#include "protocol/instrument/voro_protocol.h"
#include "sim/instrument.h"
#include "sim/sim_port.h"
#include "tests/support/virtual_clock.h"

using namespace vorobsl;
using vorobsl::fuzz::Require;

namespace {

void CheckWrite(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    const bool finalCr = c == '\r' && i + 1 == bytes.size();
    Require(finalCr || (c >= 0x20 && c != 0x7F), "no control character but the final CR");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const sim::SimModel& model = fuzz::PickModelWithSettings(input.Byte());
  const std::string file(input.Rest());  // the reader takes text up to its terminator
  testing::VirtualClock clock;
  sim::FaultSet factoryFresh;
  factoryFresh.uninitialized = true;
  sim::Instrument instrument(
      sim::MakeInstrumentState(model, model.version, sim::SimMode::kApp, true), factoryFresh,
      sim::WireTiming());
  sim::SimLine line(&instrument, "", clock);
  EngineContext context(line.Seams());
  Voro_protocol protocol(SilentLog(), context);
  InstrumentModel found{};
  Require(protocol.VPConnect("fuzzport", 2, 3, &found) >= 0, "the instrument connects");

  instrument.SetTrace([](sim::TraceKind kind, uint32_t, std::string_view text) {
    if (kind == sim::TraceKind::kHeard || kind == sim::TraceKind::kUnheard) CheckWrite(text);
  });
  if (protocol.ReadInfoText(file.c_str()) == 1) {
    protocol.haveSettings = 1;
    protocol.VPRestoreInfo(nullptr, nullptr);
  }
  instrument.SetTrace(nullptr);
  protocol.VPDisconnect();
  return 0;
}
