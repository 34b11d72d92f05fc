// What an update costs: the host's own work for a whole update (the
// instrument simulated in-process, its waits on a virtual clock), how long
// the same update takes on a 9600-baud line, and the pieces that run per
// command or per file.
#include <benchmark/benchmark.h>

#include <string>

#include "app/engine_session.h"
#include "app/updater.h"
#include "bootloader/ti_txt_reader.h"
#include "bootloader/voro_bsl_host.h"
#include "host/clock.h"
#include "log/voro_log.h"
#include "protocol/instrument/voro_protocol.h"
#include "protocol/logger/device_command.h"
#include "sim/instrument.h"
#include "sim/sim_model.h"
#include "sim/sim_port.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl {
namespace {

// A Tz3k at 9600 baud, behind a USB adapter whose latency timer is
// adapterLatencyMs (0: a direct line).
std::unique_ptr<sim::Instrument> MakeTz3k(uint32_t adapterLatencyMs = 0) {
  const sim::SimModel* model = sim::FindSimModel("Tz3k");
  sim::SimTiming timing = sim::WireTiming();
  timing.adapterLatencyMs = adapterLatencyMs;
  return std::make_unique<sim::Instrument>(
      sim::MakeInstrumentState(*model, model->version, sim::SimMode::kApp, false), sim::FaultSet{},
      timing);
}

// One whole update of a Tz3k with the built-in image on the virtual clock:
// how long it takes on the line, in seconds; negative when it failed.
// The session's ports open *plugged, which holds the line meanwhile.
double UpdateLineSeconds(Updater& updater, HostClock& clock, sim::SimLine** plugged,
                         uint32_t adapterLatencyMs) {
  auto instrument = MakeTz3k(adapterLatencyMs);
  sim::SimLine line(instrument.get(), "bench", clock);
  *plugged = &line;
  const uint32_t start = clock.Milliseconds();
  const int r = updater.StartUpdate();
  const double seconds = (clock.Milliseconds() - start) / 1000.0;
  *plugged = nullptr;
  return r == 1 ? seconds : -1;
}

// A whole Tz3k update with the built-in image, on a direct line (argument 0)
// or behind a USB adapter whose latency timer is the argument in ms (an
// FTDI chip's default is 16). "line_seconds" is how long it takes at 9600
// baud with the instrument's real erase and write times; "vs_direct" that
// time against a direct line's.
void BM_BuiltinUpdate(benchmark::State& state) {
  testing::VirtualClock clock;
  sim::SimLine* plugged = nullptr;
  testing::TempDir dir;
  EngineSession session(dir.Path().string(), false, kBuiltinFirmware,
                        {&clock, [&plugged] { return plugged->MakeDevice(); }});
  QuietView view(true);
  Updater updater(session, view);
  UpdateRequest request;
  request.commPortName = "bench";
  updater.SetRequest(request);
  const auto latency = static_cast<uint32_t>(state.range(0));
  const double direct = UpdateLineSeconds(updater, clock, &plugged, 0);
  double lineSeconds = 0;
  for (auto _ : state) {
    lineSeconds = UpdateLineSeconds(updater, clock, &plugged, latency);
    if (lineSeconds < 0) state.SkipWithError("update failed");
  }
  state.counters["line_seconds"] = lineSeconds;
  state.counters["vs_direct"] = lineSeconds / direct;
}
BENCHMARK(BM_BuiltinUpdate)->Arg(0)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

// One logger command and its answer: purge, write, wait, read, classify.
void BM_DeviceCommand(benchmark::State& state) {
  testing::VirtualClock clock;
  auto instrument = MakeTz3k();
  sim::SimLine line(instrument.get(), "bench", clock);
  EngineContext context(line.Seams());
  Solum_Protocol link(SilentLog(), context);
  VSOpen(&link, "bench", 9600);
  CommandAnswer<32> answer;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Ask(&link, "get -w\r", '>', 1000, &answer));
  }
  VSClose(&link);
}
BENCHMARK(BM_DeviceCommand);

// Reading the sample firmware file (20 KiB of TI-TXT).
void BM_LoadSampleFirmware(benchmark::State& state) {
  EngineContext context;
  VoroBSLHost host(SilentLog(), context);
  const std::string path = std::string(VOROBSL_SOURCE_DIR) + "/firmware/Tz3k-2-04.txt";
  for (auto _ : state) {
    if (BSLLoadTIFile(&host, path.c_str()) != 1) state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_LoadSampleFirmware)->Unit(benchmark::kMicrosecond);

// One log line: open, append, close, as every layer writes them.
void BM_LogLine(benchmark::State& state) {
  VoroLog log("/tmp/vorobsl-bench-log.txt", VoroLog::kVerbose, true);
  for (auto _ : state) {
    log.Write(VoroLog::kVerbose, "COM3", "DeviceCommand got %d more bytes than expected (%s)", 9,
              "get -ver\r");
  }
  std::remove(log.Path().c_str());
}
BENCHMARK(BM_LogLine)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorobsl

BENCHMARK_MAIN();
