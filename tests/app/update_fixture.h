// The whole-update fixtures: the sequence and its frame exactly as the window
// and the command line run them, against a simulated instrument on the
// in-process line, in virtual time.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/engine_session.h"
#include "app/update_journal.h"
#include "app/updater.h"
#include "bootloader/voro_bsl_host.h"
#include "host/disk_steps.h"
#include "host/result_codes.h"
#include "tests/sim/sim_fixture.h"
#include "tests/support/image_memory.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl {

using sim::FaultSet;
using sim::Instrument;
using sim::SimMode;
using sim::testing::Faults;
using sim::testing::MakeInstrument;
using sim::testing::MakeTestImage;
using sim::testing::TestImage;

// Everything the sequence shows, in order; questions answered from a script.
class RecordingView final : public UpdateView {
 public:
  void ShowStatus(const std::string& text) override {
    statuses.push_back(text);
    if (onStatus) onStatus(text);
  }
  void HideStatus() override { statusHidden = true; }
  void SetProgress(int position) override { progress.push_back(position); }
  void Pump() override {
    if (onPump) onPump();
  }
  void Notice(const Message& message) override { notices.push_back(message); }
  bool Confirm(const Message& question) override {
    questions.push_back(question);
    if (onQuestion) onQuestion(question);
    return answerOk;
  }

  std::vector<std::string> statuses;
  std::vector<int> progress;
  std::vector<Message> notices;
  std::vector<Message> questions;
  bool statusHidden = false;
  bool answerOk = false;
  std::function<void()> onPump;                      // what the user does while the window pumps
  std::function<void(const std::string&)> onStatus;  // ... when a status step shows
  std::function<void(const Message&)> onQuestion;    // ... when a question is asked
};

class UpdateTest : public ::testing::Test {
 protected:
  UpdateTest()
      : session_(dir_.Path().string(), true, kBuiltinFirmware, Seams()),
        host_(session_.host),
        updater_(session_, view_) {
    Request([](UpdateRequest& request) {
      request.commPortName = sim::testing::kPortName;
      request.portText = "simport USB Serial Port";
    });
  }

  // Changes the request the next runs take.
  void Request(const std::function<void(UpdateRequest&)>& change) {
    UpdateRequest request = updater_.Request();
    change(request);
    updater_.SetRequest(request);
  }

  // On port (the request's unless told), which becomes the only one.
  void Connect(std::unique_ptr<Instrument> instrument,
               const std::string& port = sim::testing::kPortName) {
    line_.reset();  // the old line lets go of its instrument and of VSOpen first
    instrument_ = std::move(instrument);
    instrument_->SetTrace([this](sim::TraceKind kind, uint32_t atMs, std::string_view text) {
      if (kind == sim::TraceKind::kHeard) heard_.emplace_back(text);
      if (kind == sim::TraceKind::kEvent)
        events_.push_back(std::to_string(atMs) + " " + std::string(text));
    });
    line_ = std::make_unique<sim::SimLine>(instrument_.get(), port, clock_);
  }

  // The virtual clock, ports that open the line connected last (the
  // system's while none is) and a disk whose steps diskWatch_ is asked about.
  EngineSeams Seams() {
    return {&clock_, [this] { return line_ ? line_->MakeDevice() : MakeSystemPortDevice(); },
            Disk([this](const DiskChange& change) { return !diskWatch_ || diskWatch_(change); })};
  }

  // Loads a firmware file for model (its code, e.g. "TZ30") made of test code
  // with an identity block, as the window does after "Open Firmware File".
  void LoadImage(const std::string& fileName, const std::string& identity) {
    image_ = MakeTestImage(identity, 0xC000, 0x800);
    const std::string path = dir_.File(fileName);
    testing::WriteFileBytes(path, sim::testing::TiTxtOf(image_));
    ASSERT_EQ(updater_.LoadFirmwareFile(path), std::nullopt);
  }

  // The flash holds the image the host sent, vectors included.
  void ExpectFlashHoldsTheImage() {
    const std::string text(host_.image.get(), host_.imageLength);
    int differences = 0;
    for (const auto& [address, byte] : testing::ImageTextMemory(text)) {
      if (instrument_->State().flash.At(address) != byte) ++differences;
    }
    EXPECT_EQ(differences, 0);
    for (int i = 0; i < kVectorCount; ++i) {
      EXPECT_EQ(instrument_->State().flash.Word(0xFFE0 + 2 * i), host_.vectors[i]) << i;
    }
  }

  // Runs the update and checks what every good one shows: no message, the new
  // firmware's identification and the image in flash.
  void ExpectUpdatedTo(const std::string& identification) {
    ASSERT_EQ(updater_.StartUpdate(), 1) << LogText();
    EXPECT_TRUE(view_.notices.empty());
    EXPECT_EQ(instrument_->Firmware().identification, identification);
    ExpectFlashHoldsTheImage();
  }

  // How long the updater let the restarting instrument be: from closing the
  // bootloader's port to opening the port again.
  uint32_t RestartWaitMs() const {
    bool restarting = false;
    uint32_t closedAt = 0;
    for (const std::string& e : events_) {
      const uint32_t at = static_cast<uint32_t>(std::stoul(e));
      if (e.find("restarting into") != std::string::npos) restarting = true;
      if (restarting && e.find("port closed") != std::string::npos) closedAt = at;
      if (closedAt != 0 && e.find("port opened") != std::string::npos) return at - closedAt;
    }
    ADD_FAILURE() << "no restart and reconnect seen";
    return 0;
  }

  std::string Setting(const char* key) const { return instrument_->State().settings.at(key); }
  void ExpectSettings(const std::map<std::string, std::string>& expected) const {
    for (const auto& [key, value] : expected)
      EXPECT_EQ(Setting(key.c_str()), value) << key;
  }
  // The instrument took in this command line.
  bool Heard(const std::string& line) const {
    for (const std::string& h : heard_) {
      if (h.find(line + "\r") != std::string::npos) return true;
    }
    return false;
  }
  // A failed update shows exactly this one message.
  void ExpectOnlyNotice(const std::string& title, const std::string& text) const {
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].title, title);
    EXPECT_EQ(view_.notices[0].text, text);
  }
  // "-factory" with Replace Serial Number and a number typed.
  void FactoryWithNewSerial(const std::string& serial) {
    Request([&](UpdateRequest& request) {
      request.repMode = true;
      request.factoryMode = true;
      request.replaceSerial = true;
      request.newSerial = serial;
    });
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (const Message& m : view_.notices)
      titles.push_back(m.title);
    return titles;
  }
  std::string SettingsFile() const {
    return dir_.File(updater_.State().targetModelName + ".settings.txt");
  }
  std::string LogText() const { return testing::ReadFileBytes(session_.log.Path()); }

  testing::VirtualClock clock_;
  testing::ScopedTimeZone zone_{"UTC"};
  testing::TempDir dir_;
  DiskObserver diskWatch_;  // set while a test watches the sessions' disk steps; none takes all
  EngineSession session_;   // with a verbose log
  VoroBSLHost& host_;
  RecordingView view_;
  Updater updater_;
  TestImage image_;
  std::unique_ptr<Instrument> instrument_;
  std::unique_ptr<sim::SimLine> line_;
  std::vector<std::string> heard_;
  std::vector<std::string> events_;
};

// Interrupted updates: the next runs on the same data folder, the instrument
// healed of its faults, and the journal's open entries.
class JournalTest : public UpdateTest {
 protected:
  // The next start of the program on the same data folder: the built-in image again.
  struct NextRun {
    NextRun(const std::string& folder, const EngineSeams& seams)
        : session(folder, true, kBuiltinFirmware, seams), updater(session, view) {}
    EngineSession session;
    RecordingView view;
    Updater updater;
  };
  std::unique_ptr<NextRun> Next(const std::function<void(UpdateRequest&)>& change = {}) {
    auto run = std::make_unique<NextRun>(dir_.Path().string(), Seams());
    UpdateRequest request = updater_.Request();
    if (change) change(request);
    run->updater.SetRequest(request);
    run->view.answerOk = true;
    return run;
  }
  // The instrument as it is now, without the faults it had.
  void Heal() {
    Connect(std::make_unique<Instrument>(instrument_->State(), FaultSet{}, sim::WireTiming()));
  }
  // The flash as it is: nothing may be written to an instrument whose owner is unknown.
  std::vector<uint8_t> Flash() const {
    std::vector<uint8_t> bytes;
    for (uint32_t a = 0; a < 0x10000; ++a)
      bytes.push_back(instrument_->State().flash.At(a));
    return bytes;
  }
  std::vector<JournalEntry> Open() const {
    return UpdateJournal(dir_.Path().string()).OpenEntries();
  }
};

}  // namespace vorobsl
