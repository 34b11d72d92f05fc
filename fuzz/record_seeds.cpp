// Records the seed corpora of the fuzz targets from conversations with the
// simulator: each session runs against a simulated instrument, and what the
// host read after each write becomes a step of the line's script (the delay
// that of the answer's first bytes); the host's writes become the input of
// the simulator's own target; the settings files it saves seed the settings
// targets. Rerun it when a session or the input format changes:
//   vorobsl-record-seeds fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz/fuzz_line.h"
#include "fuzz/sessions.h"
#include "fuzz/settings_models.h"
#include "host/clock.h"
#include "log/voro_log.h"
#include "model/instrument_model.h"
#include "protocol/instrument/voro_protocol.h"
#include "serial/engine_context.h"
#include "serial/port_device.h"
#include "sim/instrument.h"
#include "sim/sim_model.h"
#include "sim/sim_port.h"
#include "tests/support/kept_settings.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl::fuzz {
namespace {

// Every VSOpen in a context made from its Seams() opens the simulated line through it.
class Recorder {
 public:
  Recorder(sim::SimLine* line, HostClock& clock) : line_(line), clock_(clock) {}

  // Each device a context asks for wraps a fresh device of the simulated line, so every port
  // opened is recorded.
  EngineSeams Seams() {
    return {&clock_, [this] { return std::make_unique<Device>(this, line_->MakeDevice()); }};
  }

  // The answers as the line's script.
  std::string Script() {
    // Closes the last write's step, which would otherwise be left out; a second call appends
    // nothing, as inStep_ is then false.
    EndStep();
    return script_;
  }
  const std::string& Writes() const { return writes_; }

 private:
  class Device final : public PortDevice {
   public:
    Device(Recorder* recorder, std::unique_ptr<PortDevice> line)
        : recorder_(recorder), line_(std::move(line)) {}
    int Open(const char* name) override { return line_->Open(name); }
    int Configure(uint32_t baud, ConfigureStep* failedStep) override {
      return line_->Configure(baud, failedStep);
    }
    int Read(uint8_t* destination, size_t capacity) override {
      const int r = line_->Read(destination, capacity);
      // Only bytes the host actually read count as the answer, so an answer never read stays out
      // of the script.
      if (r > 0) recorder_->Answered(reinterpret_cast<const char*>(destination), r);
      return r;
    }
    int Write(const uint8_t* source, size_t count) override {
      // Recorded before it is passed on, so a write that fails still ends the previous step and
      // starts a new one.
      recorder_->Wrote(reinterpret_cast<const char*>(source), count);
      return line_->Write(source, count);
    }
    void Purge() override { line_->Purge(); }
    int Close() override { return line_->Close(); }
    PortId Id() const override { return line_->Id(); }

   private:
    Recorder* recorder_;
    std::unique_ptr<PortDevice> line_;
  };

  // A write closes the previous write's step and starts its own, whose bytes go to writes_ as a
  // simulator step.
  void Wrote(const char* bytes, size_t count) {
    EndStep();
    const uint32_t now = clock_.Milliseconds();
    // The delay is the pause since the previous write, 0 for the first: writes at 1000 ms and 1250
    // ms give the second a delay of 250 ms.
    AppendFuzzStep(&writes_, std::string_view(bytes, count),
                   writes_.empty() ? 0 : now - lastWriteMs_);
    inStep_ = true;
    lastWriteMs_ = now;
    answer_.clear();
  }
  void Answered(const char* bytes, size_t count) {
    // Bytes read before the first write belong to no step and are dropped.
    if (!inStep_) return;
    // The step's delay is taken from the answer's first bytes, not from when it ends.
    if (answer_.empty()) answerMs_ = clock_.Milliseconds();
    answer_.append(bytes, count);
  }
  void EndStep() {
    // An answer whose first bytes are read at 3000 ms after a write at 2000 ms makes a step with
    // delay 1000; an unanswered write makes an empty step with delay 0.
    if (inStep_) AppendFuzzStep(&script_, answer_, answer_.empty() ? 0 : answerMs_ - lastWriteMs_);
    inStep_ = false;
  }

  sim::SimLine* line_;
  HostClock& clock_;
  std::string script_;
  std::string writes_;
  std::string answer_;
  // True from a write until the next write or Script(), the span in which reads count as that
  // write's answer.
  bool inStep_ = false;
  uint32_t lastWriteMs_ = 0;
  uint32_t answerMs_ = 0;
};

// One recorded conversation: the corpus folder named by target, the session and its steps, and the
// model, by the name FindSimModel looks up, in its mode.
struct Seed {
  const char* target;
  void (*session)(EngineContext& context, uint8_t steps);
  uint8_t steps;
  const char* model;
  sim::SimMode mode;
};

constexpr Seed kSeeds[] = {
    {"logger", RunLoggerSession, kAllSteps, "Tz3k", sim::SimMode::kApp},
    {"logger", RunLoggerSession, kAllSteps, "Tz30", sim::SimMode::kApp},
    {"logger", RunLoggerSession, kAllSteps, "Relaymaster", sim::SimMode::kApp},
    {"logger", RunLoggerSession, kAllSteps, "Tz3", sim::SimMode::kApp},
    {"logger", RunLoggerSession, kAllSteps, "Tz3k", sim::SimMode::kBootloader},
    {"sdi12", RunSdi12Session, kAllSteps, "Solum-TE", sim::SimMode::kApp},
    {"sdi12", RunSdi12Session, kAllSteps, "SCD", sim::SimMode::kApp},
    {"bootloader", RunBootloaderSession, kAllSteps, "Tz3k", sim::SimMode::kApp},
    {"bootloader", RunBootloaderSession, kAllSteps, "Hygrometer L", sim::SimMode::kBootloader},
    // Without the image, so the simulator's seeds stay small.
    {"bootloader", RunBootloaderSession, 0x05, "Tz3k", sim::SimMode::kApp},
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
  std::printf("%s: %zu bytes\n", path.string().c_str(), bytes.size());
}

// The settings targets: each model's settings file as the updater saves it
// from a simulated instrument, and the values it starts with.
int RecordSettings(const std::filesystem::path& corpus) {
  const testing::TempDir dir;
  const auto& models = ModelsWithSettings();
  for (size_t pick = 0; pick < models.size(); ++pick) {
    const sim::SimModel& model = *models[pick];
    testing::VirtualClock clock;
    sim::Instrument instrument(
        sim::MakeInstrumentState(model, model.version, sim::SimMode::kApp, false), {},
        sim::WireTiming());
    sim::SimLine line(&instrument, "", clock);
    EngineContext context(line.Seams());
    Voro_protocol protocol(SilentLog(), context);
    InstrumentModel found{};
    const std::string path = dir.File("seed.settings.txt");
    if (protocol.VPConnect(kFuzzPortName, 2, 3, &found) < 0 ||
        protocol.VPSaveInfo(path.c_str()) != 1) {
      std::fprintf(stderr, "no settings saved from %s\n", sim::ModelName(model));
      return 1;
    }
    protocol.VPDisconnect();
    // The head byte is the model's index in ModelsWithSettings, which PickModelWithSettings maps
    // back to the same model.
    const std::string head(1, static_cast<char>(pick));
    WriteFile(corpus / "settings_file" / sim::ModelCode(model),
              head + testing::ReadFileBytes(path));

    // The round-trip target's format: for each kept setting that is not sensor-only, in model
    // order, a length byte then the instrument's value.
    std::string values = head;
    for (const sim::SettingSpec& setting : model.settings) {
      if (!testing::KeptByUpdate(model, setting) || setting.type == sim::SettingType::kSensorOnly)
        continue;
      const std::string value = instrument.State().settings.at(setting.key);
      values += static_cast<char>(value.size());
      values += value;
    }
    WriteFile(corpus / "settings_round_trip" / sim::ModelCode(model), values);
  }
  return 0;
}

int Record(const std::filesystem::path& corpus) {
  for (const Seed& seed : kSeeds) {
    const sim::SimModel* model = sim::FindSimModel(seed.model);
    if (model == nullptr) {
      std::fprintf(stderr, "no simulated model %s\n", seed.model);
      return 1;
    }
    testing::VirtualClock clock;
    sim::Instrument instrument(sim::MakeInstrumentState(*model, model->version, seed.mode, false),
                               {}, sim::WireTiming());
    sim::SimLine line(&instrument, "", clock);
    Recorder recorder(&line, clock);
    EngineContext context(recorder.Seams());
    seed.session(context, seed.steps);

    char name[64];
    // A seed with steps 0x05 gets a name ending in "-05"; code and mode tell one target's seeds
    // apart.
    std::snprintf(name, sizeof name, "%s-%s-%02X", sim::ModelCode(*model), sim::ModeName(seed.mode),
                  seed.steps);
    WriteFile(corpus / seed.target / name,
              std::string(1, static_cast<char>(seed.steps)) + recorder.Script());
    // Full bootloader sessions add no simulator seed; the 0x05 bootloader seed, which skips the
    // image, gives the instrument target that conversation.
    if (seed.steps == kAllSteps && std::string(seed.target) == "bootloader") continue;
    std::string writes;
    // The instrument target's two head bytes: the model's index in SimModels, found from its
    // address in that table, and the mode's value.
    writes.push_back(static_cast<char>(model - sim::SimModels().data()));
    writes.push_back(static_cast<char>(seed.mode));
    WriteFile(corpus / "instrument" / name, writes + recorder.Writes());
  }
  return RecordSettings(corpus);
}

}  // namespace
}  // namespace vorobsl::fuzz

// Exit status 2 for wrong usage, 1 when a model is missing or a settings save fails.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorobsl-record-seeds <corpus folder>\n");
    return 2;
  }
  return vorobsl::fuzz::Record(argv[1]);
}
