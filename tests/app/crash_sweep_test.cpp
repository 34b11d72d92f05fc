// The crash-point sweep: a whole update is run once and every step it takes
// that changes something outside the program is counted — each write to the
// port, each file made, written, synced, renamed or removed in the data
// folder. Then, for every one of those steps, the update runs again from the
// start and the program is cut off right after it: its memory is gone, the
// data folder keeps what was on disk (a second time: only what had been
// synced), the instrument keeps its state.
//
// The next run of the program, with --yes on the same port, then meets
//   (a) the same instrument, after a second one was updated on another port;
//   (b) a factory-fresh instrument of the model, on the image's version;
//   (c) another instrument of the model with an identity of its own;
// and after (b) and (c) the first one comes back, its owner following what a
// run that stops says (name it with --recover-serial, or give its settings
// file from history). Whatever step the cut fell after:
//   - no instrument leaves with another's identity or settings, but for the
//     one case docs/recovery.md states (a factory-fresh instrument, on the port of
//     an update that died between its restart and its restore, within
//     minutes): those points are counted, and must be of that case alone;
//   - the first instrument is finished with every setting it had, nothing
//     open in the journal and no settings file another could be offered;
//   - nothing another instrument had is gone without a copy in history.
//
// The log is left out of the count: nothing reads it back, so a cut after a
// log line finds the same state as a cut after the step before it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/engine_session.h"
#include "app/recovery_policy.h"
#include "app/update_journal.h"
#include "app/updater.h"
#include "host/disk_steps.h"
#include "host/result_codes.h"
#include "serial/port_device.h"
#include "sim/instrument_state.h"
#include "sim/sim_port.h"
#include "tests/app/update_fixture.h"
#include "tests/support/durable_disk.h"

namespace vorobsl {
namespace {

namespace fs = std::filesystem;

// The program is cut off.
struct Crash {};

// Counts the steps and cuts the program off right after step `after`.
class CutOff {
 public:
  explicit CutOff(size_t after = std::numeric_limits<size_t>::max()) : after_(after) {}

  // Asked before each step: throws Crash when the program ends before it;
  // false once it has ended (what unwinds then does nothing outside).
  bool Step(const char* kind, const std::string& what) {
    if (cut_) return false;
    if (steps_ == after_) {
      cut_ = true;
      throw Crash{};
    }
    ++steps_;
    if (record_) names_.push_back(std::string(kind) + " " + what);
    return true;
  }
  void Record() { record_ = true; }
  size_t Steps() const { return steps_; }
  bool Cut() const { return cut_; }
  const std::vector<std::string>& Names() const { return names_; }

 private:
  size_t after_;
  size_t steps_ = 0;
  bool cut_ = false;
  bool record_ = false;
  std::vector<std::string> names_;
};

// Two ports, an instrument on each; every write to either is a step.
class Switchboard {
 public:
  explicit Switchboard(HostClock& clock) : clock_(clock) {}
  Switchboard(const Switchboard&) = delete;
  Switchboard& operator=(const Switchboard&) = delete;

  void Plug(const std::string& port, sim::Instrument* instrument) {
    lines_[port] = std::make_unique<sim::SimLine>(instrument, port, clock_);
  }
  // What a session's ports open: the lines plugged in, on the board's clock.
  EngineSeams Seams() {
    return {&clock_, [this] { return std::make_unique<Device>(this); }};
  }
  void Unplug(const std::string& port) { lines_.erase(port); }
  void Watch(CutOff* cut) { cut_ = cut; }

 private:
  class Device final : public PortDevice {
   public:
    explicit Device(Switchboard* board) : board_(board) {}
    int Open(const char* name) override {
      const auto line = board_->lines_.find(name);
      if (line == board_->lines_.end()) return kPortNotFound;
      name_ = name;
      inner_ = line->second->MakeDevice();
      return inner_->Open(name);
    }
    int Configure(uint32_t baud, ConfigureStep* step) override {
      return inner_->Configure(baud, step);
    }
    int Read(uint8_t* destination, size_t capacity) override {
      return inner_ ? inner_->Read(destination, capacity) : kPortClosed;
    }
    int Write(const uint8_t* source, size_t count) override {
      if (!inner_) return kPortClosed;
      if (board_->cut_ != nullptr && !board_->cut_->Step("write to", name_)) return kPortClosed;
      return inner_->Write(source, count);
    }
    void Purge() override {
      if (inner_) inner_->Purge();
    }
    int Close() override { return inner_ ? inner_->Close() : 0; }
    PortId Id() const override { return inner_ ? inner_->Id() : kNoPortId; }

   private:
    Switchboard* board_;
    std::string name_;
    std::unique_ptr<PortDevice> inner_;
  };

  HostClock& clock_;
  std::map<std::string, std::unique_ptr<sim::SimLine>> lines_;
  CutOff* cut_ = nullptr;
};

struct SweepModel {
  const char* model;
  const char* identity;           // the image's (a small test image); null: the built-in image
  const char* file;               // its file's name
  int imageModel;                 // the model it is for
  std::vector<const char*> kept;  // the settings an update keeps
};

// CTest lists a sweep by its model rather than its bytes.
void PrintTo(const SweepModel& sweep, std::ostream* out) {
  *out << sweep.model;
}

std::string Name(const ::testing::TestParamInfo<SweepModel>& info) {
  std::string name = info.param.model;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

constexpr const char* kPortA = "portA";
constexpr const char* kPortB = "portB";

// What the next run meets on the first one's port.
enum class Meets { kSame, kFresh, kAnother };

class CrashSweepTest : public ::testing::TestWithParam<SweepModel> {
 protected:
  struct Run {
    std::string dataDir;
    size_t cutAfter;
    bool loseUnsynced;
  };

  // The instrument as the sweep starts with it, a second one of the same
  // model with an identity of its own, and one factory-fresh on the image's version.
  sim::InstrumentState First() const { return MakeInstrument(GetParam().model)->State(); }
  sim::InstrumentState Second() const {
    sim::InstrumentState state = First();
    state.settings = sim::AnotherInstrumentsSettings(*state.model);
    return state;
  }
  sim::InstrumentState Fresh() const {
    return sim::MakeInstrumentState(*sim::FindSimModel(GetParam().model), ImageVersion(),
                                    SimMode::kApp, true);
  }

  // One run of the program on port, in dataDir: its result, or none when it was cut off.
  std::optional<int> Update(const std::string& dataDir, const std::string& port, bool assumeYes,
                            RecordingView* view = nullptr,
                            const std::function<void(UpdateRequest&)>& change = {}) {
    EngineSession session(dataDir, false, kBuiltinFirmware, seams_);
    RecordingView own;
    if (view == nullptr) view = &own;
    view->answerOk = true;  // as the command line's --yes answers, or its user
    Updater updater(session, *view);
    if (GetParam().identity != nullptr) {
      const std::string file = (fs::path(dataDir).parent_path() / GetParam().file).string();
      if (!fs::exists(file)) {
        testing::WriteFileBytes(
            file, sim::testing::TiTxtOf(MakeTestImage(GetParam().identity, 0xC000, 0x800)));
      }
      if (updater.LoadFirmwareFile(file)) return kNotTiText;
      // A file's name cannot carry every model (the Solum-TE's code holds a
      // '-', where the name is cut): such an image is marked as a built-in one would be.
      session.host.modelIndex = GetParam().imageModel;
      updater.TakeImage();
    }
    UpdateRequest request;
    request.commPortName = port;
    request.portText = port;
    request.assumeYes = assumeYes;
    if (change) change(request);
    updater.SetRequest(request);
    try {
      return updater.StartUpdate();
    } catch (const Crash&) {
      return std::nullopt;  // the program, its memory and its open entries are gone
    }
  }

  // What must hold after the run that follows a cut: empty when all holds.
  std::string Violations(const sim::Instrument& instrument, const sim::InstrumentState& before,
                         const std::string& dataDir, int result, const RecordingView& view) const {
    std::string found;
    if (result != 1) found += " result " + std::to_string(result) + ";";
    if (view.notices.size() > 1) found += " more than one message;";
    for (const Message& m : view.notices)
      found += " \"" + m.title + "\";";
    if (instrument.State().mode != SimMode::kApp || !instrument.Firmware().startable) {
      found += " not running firmware;";
    } else if (instrument.Firmware().identification.find(ImageVersion()) == std::string::npos) {
      found += " runs " + instrument.Firmware().identification + ";";
    }
    for (const char* key : GetParam().kept) {
      if (instrument.State().settings.at(key) != before.settings.at(key)) {
        found += std::string(" ") + key + "=\"" + instrument.State().settings.at(key) + "\";";
      }
    }
    if (!UpdateJournal(dataDir).OpenEntries().empty()) found += " an entry left open;";
    std::error_code error;
    for (const fs::directory_entry& f : fs::directory_iterator(dataDir, error)) {
      if (f.path().string().ends_with(".settings.txt")) {
        found += " " + f.path().filename().string() + " left;";
      }
    }
    return found;
  }

  std::string ImageVersion() const {
    const std::string identity = GetParam().identity != nullptr ? GetParam().identity : "TZ3K 2.04";
    return identity.substr(identity.find(' ') + 1);
  }

  // What another instrument had and no longer holds, with no copy in history.
  std::string Kept(const sim::Instrument& other, const sim::InstrumentState& before,
                   const std::string& dataDir, const char* who) const {
    std::string history;
    std::error_code error;
    for (const fs::directory_entry& f : fs::directory_iterator(dataDir + "/history", error))
      history += testing::ReadFileBytes(f.path().string());
    std::string found;
    for (const char* key : GetParam().kept) {
      const std::string& had = before.settings.at(key);
      if (other.State().settings.at(key) != had && history.find("\"" + had + "\"") == npos) {
        found += std::string(" the ") + who + "'s " + key + " \"" + had + "\" is gone;";
      }
    }
    return found;
  }

  // Whether other holds first's identity or settings where the two differ.
  bool TookIdentity(const sim::Instrument& other, const sim::InstrumentState& before,
                    const sim::InstrumentState& first) const {
    for (const char* key : GetParam().kept) {
      const std::string& mine = first.settings.at(key);
      if (mine != before.settings.at(key) && other.State().settings.at(key) == mine) return true;
    }
    return false;
  }

  // The first instrument's run with --yes, then, where it stops, what its
  // owner does as told: names it, or gives its settings file from history
  // (at once where another instrument was given its settings: the history
  // shows it).
  std::optional<int> FinishFirst(const std::string& data, const std::string& serial,
                                 const std::string& file, bool givenAway, RecordingView* view) {
    if (givenAway && !file.empty()) {
      return Update(data, kPortA, true, view, [&](UpdateRequest& r) { r.settingsFile = file; });
    }
    std::optional<int> result = Update(data, kPortA, true, view);
    const auto stopped = [&] {
      return result == kCancelled && !view->notices.empty() &&
             view->notices.back().title == "Recovery Error";
    };
    if (stopped() && !serial.empty()) {
      *view = RecordingView{};
      result =
          Update(data, kPortA, true, view, [&](UpdateRequest& r) { r.recoverSerial = serial; });
    }
    if (stopped() && !file.empty()) {
      *view = RecordingView{};
      result = Update(data, kPortA, true, view, [&](UpdateRequest& r) { r.settingsFile = file; });
    }
    if (stopped()) {  // nothing kept to name: its owner answers the questions
      *view = RecordingView{};
      result = Update(data, kPortA, false, view);
    }
    return result;
  }

  // Runs the update cut off after step `cutAfter`, then what the variant
  // puts on the line, then the first instrument again: what went wrong, or "".
  // *residual is set when a factory-fresh instrument took the first one's
  // settings on the port's word.
  std::string CrashAndRecover(size_t cutAfter, bool loseUnsynced, Meets meets,
                              CutOff* counted = nullptr, bool* residual = nullptr) {
    testing::TempDir dir(testing::FastScratchFolder());
    const std::string data = dir.File("data");
    const sim::InstrumentState first = First();
    auto a = std::make_unique<sim::Instrument>(first, sim::FaultSet{}, sim::WireTiming());
    const sim::InstrumentState second = meets == Meets::kFresh ? Fresh() : Second();
    sim::Instrument b(second, sim::FaultSet{}, sim::WireTiming());
    Switchboard board(clock_);  // after the instruments: its lines let go of them first
    seams_ = board.Seams();
    board.Plug(kPortA, a.get());

    CutOff cut(cutAfter);
    if (counted != nullptr) cut.Record();
    testing::DurableDisk disk;
    // Only the run that is cut off counts steps on disk.
    seams_.disk = Disk([&](const DiskChange& change) {
      if (!cut.Step("disk", change.path)) return false;
      disk.Before(change);
      return true;
    });
    board.Watch(&cut);
    const std::optional<int> interrupted = Update(data, kPortA, true);
    seams_.disk = Disk();
    board.Watch(nullptr);
    if (counted != nullptr) *counted = cut;
    if (!interrupted && loseUnsynced) disk.LoseWhatIsNotDurable();
    // Where the first one's settings were kept, for its owner to name.
    std::string kept;
    for (const JournalEntry& e : UpdateJournal(data).Entries())
      kept = e.settingsFile;
    // The instrument goes on as it was left: restarted, or waiting in its bootloader.
    board.Unplug(kPortA);
    a = std::make_unique<sim::Instrument>(a->State(), sim::FaultSet{}, sim::WireTiming());

    const bool mayRun = MayRunItsNewFirmwareIsOpen(data);
    // Another of the model is updated in between: on another port, or on this one.
    const char* otherPort = meets == Meets::kSame ? kPortB : kPortA;
    const char* who = meets == Meets::kFresh ? "fresh instrument" : "second instrument";
    board.Plug(otherPort, &b);
    RecordingView bView;
    const std::optional<int> other = Update(data, otherPort, true, &bView, [&](UpdateRequest& r) {
      r.repMode = meets == Meets::kFresh;  // as a new instrument is updated: --rep --yes
    });
    // A factory-fresh instrument has nothing of its own to lose: its defaults.
    std::string found = meets == Meets::kFresh ? "" : Kept(b, second, data, who);
    const bool givenAway = TookIdentity(b, second, first);
    if (givenAway) {
      if (meets == Meets::kFresh && residual != nullptr && mayRun) {
        *residual = true;
      } else {
        found += std::string(" the ") + who + " took the first one's settings;";
      }
    }
    if (other != 1) {
      found += std::string(" the ") + who + "'s update: result " +
               std::to_string(other.value_or(0)) + ";";
      for (const Message& m : bView.notices)
        found += " \"" + m.title + "\";";
    }
    board.Unplug(otherPort);
    board.Plug(kPortA, a.get());

    RecordingView view;
    const std::optional<int> next =
        FinishFirst(data, first.settings.count("sn") != 0 ? first.settings.at("sn") : std::string(),
                    kept, givenAway, &view);
    found += Violations(*a, first, data, next.value_or(0), view);
    return found;
  }

  // The first one's open entry records that its instrument may run the new
  // firmware: the case docs/recovery.md states.
  static bool MayRunItsNewFirmwareIsOpen(const std::string& data) {
    for (const JournalEntry& e : UpdateJournal(data).OpenEntries()) {
      if (MayRunItsNewFirmware(e)) return true;
    }
    return false;
  }

  static constexpr size_t npos = std::string::npos;
  testing::VirtualClock clock_;
  EngineSeams seams_;  // the switchboard's, while a sweep runs
};

TEST_P(CrashSweepTest, EveryCutIsFinishedByTheNextRunWithTheInstrumentsOwnSettings) {
  testing::ScopedTimeZone zone{"UTC"};
  // The whole update once, to count its steps.
  CutOff whole;
  const std::string clean =
      CrashAndRecover(std::numeric_limits<size_t>::max(), false, Meets::kSame, &whole);
  ASSERT_EQ(clean, "") << "an update that is never cut off";
  const size_t steps = whole.Steps();
  ASSERT_GT(steps, 100u);

  const struct {
    Meets meets;
    const char* name;
  } variants[] = {{Meets::kSame, "the same instrument"},
                  {Meets::kFresh, "a factory-fresh one"},
                  {Meets::kAnother, "another with its identity"}};
  size_t onDisk = 0;
  size_t unsynced = 0;
  size_t runs = 0;
  size_t residual = 0;
  std::vector<std::string> failures;
  for (size_t k = 1; k <= steps; ++k) {
    const std::string& step = whole.Names()[k - 1];
    const bool disk = step.starts_with("disk");
    onDisk += disk ? 1 : 0;
    for (const bool lose : {false, true}) {
      // Every change on disk is synced before the next step on the line, so
      // there a power cut loses nothing more than a crash does.
      if (lose && !disk) continue;
      if (lose) ++unsynced;
      for (const auto& variant : variants) {
        ++runs;
        bool taken = false;
        const std::string found = CrashAndRecover(k, lose, variant.meets, nullptr, &taken);
        residual += taken ? 1 : 0;
        if (!found.empty() && failures.size() < 12) {
          failures.push_back("cut after step " + std::to_string(k) + " (" + step + ")" +
                             (lose ? ", unsynced writes lost" : "") + ", then " + variant.name +
                             ":" + found);
        }
      }
    }
  }
  std::string report;
  for (const std::string& f : failures)
    report += "\n  " + f;
  EXPECT_TRUE(failures.empty()) << report;
  RecordProperty("crash_points", static_cast<int>(steps));
  std::printf(
      "%s: %zu crash points (%zu on the line, %zu on disk, %zu again with unsynced writes "
      "lost), %zu runs after them; a factory-fresh instrument took the settings of one "
      "whose update died after its restart at %zu\n",
      GetParam().model, steps, steps - onDisk, onDisk, unsynced, runs, residual);
}

INSTANTIATE_TEST_SUITE_P(
    Models, CrashSweepTest,
    ::testing::Values(
        SweepModel{"Tz3k", nullptr, nullptr, kModelTz3k, {"i", "sn", "w", "padc", "ports"}},
        SweepModel{"Tz30",
                   "TZ30 1.14",
                   "Tz30-1-14.txt",
                   kModelTz30,
                   {"i", "sn", "w", "padc", "ports", "r", "rch", "rsch", "adc30", "adc15"}},
        SweepModel{"Hygrometer L",
                   "HYGRL 1.21",
                   "HYGRL-1-21.txt",
                   kModelHygrometerL,
                   {"sn", "lang", "contr", "fvals", "uvals"}},
        SweepModel{"Solum-TE",
                   "Solum-TE 1.22",
                   "SolumTE-1-22.txt",
                   kModelSolumTe,
                   {sim::kSensorAddressKey, sim::kSensorCalibrationKey}}),
    Name);

}  // namespace
}  // namespace vorobsl
