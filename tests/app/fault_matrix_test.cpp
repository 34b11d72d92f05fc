// The fault matrix: every phase of a whole update met by each fault that can
// strike it, against the simulated instrument in virtual time, answering for
// the user as --yes does. Whatever goes wrong, the run ends within the
// protocol's own time-outs, the user gets one message, no setting is lost
// (each is in the instrument, or on disk until the instrument is seen to hold
// it again), and once the fault is gone the next run finishes the job.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/app/update_fixture.h"

namespace vorobsl {
namespace {

struct Cell {
  const char* phase;
  const char* fault;
  const char* model;             // the instrument being updated
  std::vector<const char*> sim;  // the simulator's faults
  const char* onLine = nullptr;  // another model answering instead, when set
  int result = 0;                // what the run returns
  const char* title = nullptr;   // its one message; none when null
  // Another instrument answered on the port: the next run names whose it is
  // (--recover-serial), the port's word being no longer enough.
  bool named = false;
};

// CTest lists a cell by its phase and fault rather than its bytes.
void PrintTo(const Cell& cell, std::ostream* out) {
  *out << cell.phase << ", " << cell.fault;
}

// Printed as the test's name: phase and fault.
std::string CellName(const ::testing::TestParamInfo<Cell>& info) {
  std::string name = std::string(info.param.phase) + "_" + info.param.fault;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// clang-format off
const Cell kCells[] = {
    {"identify", "silence", "Tz3k", {"silence"}, nullptr, kNotListening, "Connection Error"},
    {"identify", "garbled", "Tz3k", {"garble=get -ver"}, nullptr, kNotListening, "Connection Error"},
    {"identify", "refused", "Tz3k", {"error=get -ver"}, nullptr, kNotListening, "Connection Error"},
    {"identify", "line dies", "Tz3k", {"cut=cmd:get -ver"}, nullptr, kNotListening, "Connection Error"},
    // The connect tries again without closing the port, so a line that needs
    // the port opened again stays deaf to it: the next run finds it well.
    {"identify", "line drops", "Tz3k", {"drop=cmd:get -ver"}, nullptr, kNotListening,
     "Connection Error"},
    {"identify", "another model", "Tz3k", {}, "Tz30", kWrongModel, "Wrong Device"},
    // An unreadable battery is no reason to stop: those runs go on and succeed.
    {"battery", "silence", "Tz3k", {"mute=get -batt"}, nullptr, 1, nullptr},
    {"battery", "garbled", "Tz3k", {"garble=get -batt"}, nullptr, 1, nullptr},
    {"battery", "refused", "Tz3k", {"error=get -batt"}, nullptr, 1, nullptr},
    // ... but a dead line stops the settings save that follows.
    {"battery", "line dies", "Tz3k", {"cut=cmd:get -batt"}, nullptr, kNoAnswer, "Settings Error"},
    {"save", "silence", "Tz3k", {"settings-fail"}, nullptr, kNoAnswer, "Settings Error"},
    // A setting the instrument will not give stops the update before anything is changed.
    {"save", "garbled", "Tz3k", {"garble=get -w"}, nullptr, kPartlyDone, "Settings Error"},
    {"save", "refused", "Tz3k", {"error=get -padc"}, nullptr, kPartlyDone, "Settings Error"},
    {"save", "line dies", "Tz3k", {"cut=cmd:get -w"}, nullptr, kNoAnswer, "Settings Error"},
    // No "Starting VoroBSL" or no loader behind it: the instrument is taken for one without.
    {"bootloader start", "silence", "Tz3k", {"mute=boot "}, nullptr, kNoBootloader, "Firmware Loader Error"},
    {"bootloader start", "garbled", "Tz3k", {"garble=boot "}, nullptr, kNoBootloader, "Firmware Loader Error"},
    {"bootloader start", "refused", "Tz3k", {"error=boot "}, nullptr, kBootloaderUnexpected, "Firmware Loader Error"},
    {"bootloader start", "no loader", "Tz3k", {"no-bootloader"}, nullptr, kNoBootloader, "Firmware Loader Error"},
    {"bootloader start", "line dies at the boot request", "Tz3k", {"drop=boot"}, nullptr, kNoBootloader, "Firmware Loader Error"},
    {"bootloader start", "line dies at the version", "Tz3k", {"drop=version"}, nullptr, kNoBootloader, "Firmware Loader Error"},
    {"bootloader start", "refused version", "Tz3k", {"refuse=version"}, nullptr, kBootloaderUnexpected, "Firmware Loader Error"},
    {"erase", "line dies", "Tz3k", {"drop=erase"}, nullptr, kNoAnswer, "Firmware Erase Error"},
    {"erase", "refused frame", "Tz3k", {"refuse=erase"}, nullptr, kNotSupported, "Firmware Erase Error"},
    // A damaged frame is refused once and sent again.
    {"upload", "refused frame", "Tz3k", {"corrupt=5"}, nullptr, 1, nullptr},
    {"upload", "refused for good", "Tz3k", {"refuse=program"}, nullptr, kNotSupported, "Firmware Upload Error"},
    {"upload", "line dies", "Tz3k", {"drop=program"}, nullptr, kNoAnswer, "Firmware Upload Error"},
    {"vectors", "line dies", "Tz3k", {"drop=vectors"}, nullptr, kNoAnswer, "Firmware Upload Error"},
    {"vectors", "refused frame", "Tz3k", {"refuse=vectors"}, nullptr, kNotSupported, "Firmware Upload Error"},
    {"restart", "silence", "Tz3k", {"no-start"}, nullptr, kBootloaderWaiting, "Connection Error"},
    // Opening the port again brings the line back: the reconnect's next try finds the firmware.
    {"restart", "line drops", "Tz3k", {"drop=restart"}, nullptr, 1, nullptr},
    {"restart", "line dies", "Tz3k", {"cut=restart"}, nullptr, kNotListening, "Connection Error"},
    {"restart", "another model", "Tz3k", {"restart-as=Tz30"}, nullptr, kWrongModel, "Wrong Device",
     true},
    {"self-check", "silence", "Tz3k", {"mute=post"}, nullptr, kNoAnswer, "Firmware Error"},
    {"self-check", "garbled", "Tz3k", {"garble=post"}, nullptr, kNotUnderstood, "Firmware Error"},
    {"self-check", "refused", "Tz3k", {"error=post"}, nullptr, kErrorAnswer, "Firmware Error"},
    {"self-check", "line dies", "Tz3k", {"cut=cmd:post"}, nullptr, kNoAnswer, "Firmware Error"},
    {"restore", "silence", "Tz3k", {"mute=set -w"}, nullptr, 1, "Settings Error"},
    {"restore", "garbled", "Tz3k", {"garble=set -w"}, nullptr, 1, "Settings Error"},
    {"restore", "refused", "Tz3k", {"error=set -w"}, nullptr, 1, "Settings Error"},
    {"restore", "line dies", "Tz3k", {"cut=restore"}, nullptr, 1, "Settings Error"},
    // A logger's clock is set by time ("set -t") and date; "set -sec" is another kind's.
    {"clock", "silence", "Tz3k", {"mute=set -t "}, nullptr, 1, nullptr},
    {"clock", "garbled", "Tz3k", {"garble=set -t "}, nullptr, 1, nullptr},
    {"clock", "refused", "Tz3k", {"error=set -t "}, nullptr, 1, nullptr},
    {"clock", "line dies", "Tz3k", {"cut=cmd:set -t "}, nullptr, 1, nullptr},
    // A logger busy failing to erase does not answer sensibly: silence counts as a broken chip.
    {"data erase", "silence", "Tz30", {"mute=yes"}, nullptr, kDataFlashFail, "Data Erase Error"},
    {"data erase", "garbled", "Tz30", {"garble=yes"}, nullptr, kNotUnderstood, "Data Erase Error"},
    {"data erase", "refused", "Tz30", {"dataflash"}, nullptr, kDataFlashFail, "Data Erase Error"},
    {"data erase", "line dies", "Tz30", {"cut=cmd:yes"}, nullptr, kDataFlashFail, "Data Erase Error"},
};
// clang-format on

// What a run may take at most: the whole update on the wire with every
// time-out of the protocol's retries on top, far below a hang.
constexpr uint32_t kLongestRunMs = 10 * 60 * 1000;

// The settings each model gets back, as the simulated instrument starts with them.
const std::map<std::string, std::vector<const char*>> kKept = {
    {"Tz3k", {"i", "sn", "w", "padc", "ports"}},
    {"Tz30", {"i", "sn", "w", "padc", "ports", "r", "rch", "rsch", "adc30", "adc15"}},
};

class FaultMatrixTest : public JournalTest, public ::testing::WithParamInterface<Cell> {
 protected:
  FaultMatrixTest() {
    Request([](UpdateRequest& request) { request.assumeYes = true; });
  }

  // The image of the cell's model: the built-in one for a Tz3k.
  void LoadInto(Updater& updater) {
    if (std::string(GetParam().model) == "Tz3k") return;
    TestImage image = MakeTestImage("TZ30 1.14", 0xC000, 0x800);
    const std::string path = dir_.File(std::string(GetParam().model) + "-1-14.txt");
    testing::WriteFileBytes(path, sim::testing::TiTxtOf(image));
    ASSERT_EQ(updater.LoadFirmwareFile(path), std::nullopt);
  }

  // Once a run is over nothing holds the port: the user may unplug the
  // instrument, or another program may open it.
  static void ExpectPortLetGo(const EngineSession& session) {
    EXPECT_FALSE(VSIsOpen(session.protocol.link.get()));
    EXPECT_FALSE(session.host.connected);
  }

  // Every setting is where it can be had back: still in the instrument, or in
  // the model's settings file in the data folder.
  void ExpectSettingsSurvive(const std::map<std::string, std::string>& original) {
    const std::string file = std::filesystem::exists(SettingsFile())
                                 ? testing::ReadFileBytes(SettingsFile())
                                 : std::string();
    for (const auto& [key, value] : original) {
      const bool inInstrument = instrument_->State().settings.at(key) == value;
      const bool onDisk = file.find("=\"" + value + "\"") != std::string::npos;
      EXPECT_TRUE(inInstrument || onDisk) << key << " = " << value << " is lost";
    }
  }
};

TEST_P(FaultMatrixTest, EndsWithOneMessageLosesNothingAndTheNextRunFinishes) {
  const Cell& cell = GetParam();
  std::map<std::string, std::string> original;
  {
    const auto fresh = MakeInstrument(cell.model);
    for (const char* key : kKept.at(cell.model))
      original[key] = fresh->State().settings.at(key);
  }
  LoadInto(updater_);
  if (cell.onLine != nullptr) {
    Connect(MakeInstrument(cell.onLine));
  } else {
    Connect(MakeInstrument(cell.model, Faults(cell.sim)));
  }

  const uint32_t start = clock_->Milliseconds();
  EXPECT_EQ(updater_.StartUpdate(), cell.result) << LogText();
  EXPECT_LT(clock_->Milliseconds() - start, kLongestRunMs);
  if (cell.title == nullptr) {
    EXPECT_TRUE(view_.notices.empty()) << view_.notices[0].title << ": " << view_.notices[0].text;
  } else {
    ASSERT_EQ(Titles(), std::vector<std::string>{cell.title});
  }
  // A run that goes on past a message must not be called a success (exit status 3).
  EXPECT_EQ(updater_.State().settingsIncomplete, cell.result > 0 && cell.title != nullptr);
  ExpectPortLetGo(session_);
  if (cell.onLine != nullptr) {
    Connect(MakeInstrument(cell.model));  // the right one is plugged in
  } else {
    ExpectSettingsSurvive(original);
    Heal();
  }

  auto next = Next([&](UpdateRequest& request) {
    if (cell.named) request.recoverSerial = original.count("sn") != 0 ? original["sn"] : "";
  });
  LoadInto(next->updater);
  const uint32_t nextStart = clock_->Milliseconds();
  EXPECT_EQ(next->updater.StartUpdate(), 1) << LogText();
  EXPECT_LT(clock_->Milliseconds() - nextStart, kLongestRunMs);
  EXPECT_TRUE(next->view.notices.empty())
      << next->view.notices[0].title << ": " << next->view.notices[0].text;
  EXPECT_FALSE(next->updater.State().settingsIncomplete);
  ExpectPortLetGo(next->session);
  ExpectSettings(original);
  EXPECT_TRUE(Open().empty());
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

INSTANTIATE_TEST_SUITE_P(PhasesTimesFaults, FaultMatrixTest, ::testing::ValuesIn(kCells), CellName);

}  // namespace
}  // namespace vorobsl
