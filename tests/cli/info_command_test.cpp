/*
 * Runs vorobsl info against simulated instruments and checks what it reports about model, serial
 * number, name, firmware, battery and whether the built-in image fits. Each call to the fixture's
 * Info builds a fresh simulated line for the instrument it is given and a scripted port list, and
 * points the data directory at a temporary folder. This lets tests plant update-journal files
 * there beforehand. The bootloader cases fill the journal through UpdateJournal and check that
 * info words its Update line the way recovery would decide it.
 */
#include "cli/info_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/update_journal.h"
#include "host/clock.h"
#include "model/instrument_model.h"
#include "tests/sim/sim_fixture.h"
#include "tests/support/scripted_port_source.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl::cli {
namespace {

using sim::SimMode;
using sim::testing::MakeInstrument;

class InfoCommandTest : public ::testing::Test {
 protected:
  // What vorobsl info prints (with --json: its document) about the instrument
  // on the simulated line.
  int Info(std::unique_ptr<sim::Instrument> instrument, bool json = false) {
    // The instrument is kept in a member so that a test can read its state after RunInfo returns.
    // The SimLine lives only for this call.
    instrument_ = std::move(instrument);
    sim::SimLine line(instrument_.get(), sim::testing::kPortName, clock_);
    Options options;
    options.port = sim::testing::kPortName;
    options.dataDir = dir_.Path().string();
    options.json = json;
    // RunInfo is given the scripted port list, which supplies the adapter's description for the
    // Port line, and the line's seams, through which it talks to the simulated instrument.
    return RunInfo(options, ports_, out_, err_, line.Seams());
  }

  vorobsl::testing::VirtualClock clock_;
  vorobsl::testing::TempDir dir_;
  vorobsl::testing::ScriptedPortSource ports_;
  std::unique_ptr<sim::Instrument> instrument_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(InfoCommandTest, TellsModelFirmwareBatteryAndWhetherTheImageFits) {
  // This registers the description "Test Adapter", which the Port line prints after the port name.
  ports_.Add(sim::testing::kPortName, "Test Adapter", true);
  EXPECT_EQ(Info(MakeInstrument("Tz3k")), 0);
  EXPECT_EQ(out_.str(),
            "Port:     simport Test Adapter\n"
            "Model:    Tz3k\n"
            "Serial:   TK-040117\n"
            "Name:     FIELD01\n"
            "Firmware: TZ3K 2.03 (203)\n"
            "Battery:  85%\n"
            "Update:   yes\n");
  EXPECT_EQ(err_.str(), "");
  // Asking for info leaves the instrument running its application and not its loader.
  EXPECT_EQ(instrument_->State().mode, SimMode::kApp);
  // The document names the port as given, as every document does.
  out_.str("");
  // The JSON run uses a new instrument, and out_ is cleared so that only the document is parsed.
  EXPECT_EQ(Info(MakeInstrument("Tz3k"), true), 0);
  EXPECT_EQ(nlohmann::json::parse(out_.str())["port"], sim::testing::kPortName);
}

// Who it is, as the instrument says: in the text and in --json alike.
TEST_F(InfoCommandTest, SaysTheSerialNumberAndNameTheInstrumentHolds) {
  const struct {
    const char* what;
    const char* model;
    std::vector<const char*> faults;
    const char* text;  // the Serial and Name lines
    nlohmann::json serial;
    nlohmann::json name;
  } cases[] = {
      {"a logger", "Tz3k", {}, "Serial:   TK-040117\nName:     FIELD01\n", "TK-040117", "FIELD01"},
      {"a fresh logger",
       "Tz3k",
       {"uninitialized"},
       "Serial:   none\nName:     none\n",
       nullptr,
       nullptr},
      {"a logger that does not answer",
       "Tz3k",
       {"mute=sn"},
       "Serial:   unknown\nName:     unknown\n",
       nullptr,
       nullptr},
      // A bench instrument has a serial number and no name.
      {"a bench instrument",
       "Hygrometer L",
       {},
       "Serial:   HL-20931\nName:     none\n",
       "HL-20931",
       nullptr},
  };
  // Each case runs twice, once as text and once as --json. Where the text says "none" or
  // "unknown", the document holds null in place of a string.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    out_.str("");
    EXPECT_EQ(Info(MakeInstrument(c.model, sim::testing::Faults(c.faults))), 0);
    EXPECT_NE(out_.str().find(c.text), std::string::npos) << out_.str();
    out_.str("");
    EXPECT_EQ(Info(MakeInstrument(c.model, sim::testing::Faults(c.faults)), true), 0);
    const nlohmann::json document = nlohmann::json::parse(out_.str());
    EXPECT_EQ(document["serial"], c.serial);
    EXPECT_EQ(document["name"], c.name);
  }
}

TEST_F(InfoCommandTest, SaysWhenTheImageIsTheVersionItRuns) {
  sim::InstrumentState state = MakeInstrument("Tz3k")->State();
  state.version = "2.04";
  // This is a stock Tz3k whose version is set to 2.04, the built-in image's version. The update is
  // still offered, but the line says the same version would be loaded again.
  EXPECT_EQ(Info(std::make_unique<sim::Instrument>(state, sim::FaultSet{}, sim::WireTiming())), 0);
  EXPECT_NE(out_.str().find("Update:   yes, though it runs the Tz3k image's version already: it "
                            "would be loaded again\n"),
            std::string::npos)
      << out_.str();
}

TEST_F(InfoCommandTest, OtherModelsAndModelsWithoutBattery) {
  // The Hygrometer L has no battery reading, and the image is refused because its model differs.
  EXPECT_EQ(Info(MakeInstrument("Hygrometer L")), 0);
  EXPECT_NE(out_.str().find("Battery:  not measured on this model\n"
                            "Update:   no: the Tz3k image is for another model\n"),
            std::string::npos)
      << out_.str();
}

TEST_F(InfoCommandTest, AnInstrumentInItsBootloaderCanStillBeUpdated) {
  // A journal file that cannot be read is named, not fatal.
  std::filesystem::create_directories(dir_.File("journal"));
  // A numeric "model" makes this entry unreadable. Info names the file and goes on; it does not
  // fail.
  vorobsl::testing::WriteFileBytes(dir_.File("journal/Tz3k-x.json"),
                                   R"({"model": 7, "open": true})");
  EXPECT_EQ(Info(MakeInstrument("Tz3k", {}, SimMode::kActiveBootloader)), 0);
  EXPECT_NE(out_.str().find("the firmware loader, not the firmware"), std::string::npos);
  // make_preferred gives the expected path the platform's separators, as the output prints them.
  const std::string damaged =
      std::filesystem::path(dir_.File("journal/Tz3k-x.json")).make_preferred().string();
  EXPECT_NE(out_.str().find("no unfinished update is recorded\n          cannot read " + damaged +
                            " (passed over)\n"),
            std::string::npos)
      << out_.str();
}

// info says what vorobsl update --yes would do, as the recovery decides it.
TEST_F(InfoCommandTest, SaysWhatTheRecoveryWouldDoWithAnInstrumentInItsBootloader) {
  const std::time_t now = clock_.CalendarTime();
  // This builds a Tz3k entry that has reached "loader started". Its save time and start time are
  // both startedAt.
  const auto entry = [&](const char* serial, const char* port, std::time_t startedAt) {
    JournalEntry e;
    e.modelIndex = kModelTz3k;
    e.model = "Tz3k";
    e.serial = serial;
    e.port = port;
    e.imageModel = kModelTz3k;
    e.imageVersion = 204;
    e.savedAt = startedAt;
    e.startedAt = startedAt;
    e.phases = {{"settings saved", startedAt}, {"loader started", startedAt}};
    return e;
  };
  // Only a single recent entry on this port lets --yes choose by itself. Two entries on the port,
  // or one on another port, make update ask, and an entry from an hour earlier (now - 3600) is
  // named but not chosen.
  const struct {
    const char* name;
    std::vector<JournalEntry> entries;
    const char* says;
  } cases[] = {
      {"its port's entry",
       {entry("TK-1", sim::testing::kPortName, now)},
       "yes: vorobsl update --yes reprograms it and restores the settings of Tz3k TK-1"},
      {"its port used since",
       {entry("TK-1", sim::testing::kPortName, now),
        entry("TK-2", sim::testing::kPortName, now + 1)},
       "yes: vorobsl update asks whose settings to restore"},
      {"left there long ago",
       {entry("TK-1", sim::testing::kPortName, now - 3600)},
       "yes, but --yes alone will not choose: the update that did not finish here was of Tz3k "
       "TK-1"},
      {"another port's",
       {entry("TK-1", "elsewhere", now)},
       "yes: vorobsl update asks whose settings to restore"},
      {"none", {}, "yes, but nothing records which instrument it is"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The journal folder is cleared so that entries from one case do not carry into the next.
    std::filesystem::remove_all(dir_.File("journal"));
    UpdateJournal journal(dir_.Path().string());
    for (JournalEntry e : c.entries) {
      // Begin must accept each entry. LetGo then releases it without finishing it, so info finds
      // it as an unfinished update.
      ASSERT_EQ(journal.Begin(&e), 1);
      journal.LetGo(e);
    }
    out_.str("");
    EXPECT_EQ(Info(MakeInstrument("Tz3k", {}, SimMode::kActiveBootloader)), 0);
    EXPECT_NE(out_.str().find(std::string("Update:   ") + c.says), std::string::npos) << out_.str();
  }
  // Its port's unfinished update is listed first, as the recovery ranks it.
  std::filesystem::remove_all(dir_.File("journal"));
  UpdateJournal journal(dir_.Path().string());
  for (JournalEntry e :
       {entry("TK-9", "elsewhere", now - 60), entry("TK-1", sim::testing::kPortName, now)}) {
    ASSERT_EQ(journal.Begin(&e), 1);
    journal.LetGo(e);
  }
  out_.str("");
  EXPECT_EQ(Info(MakeInstrument("Tz3k", {}, SimMode::kActiveBootloader)), 0);
  EXPECT_NE(out_.str().find("Journal:  Tz3k TK-1"), std::string::npos) << out_.str();
}

TEST_F(InfoCommandTest, NoAnswerIsAConnectionError) {
  // The "silence" fault makes the instrument never answer, so info exits with 1 and prints the
  // connection error, naming the port.
  EXPECT_EQ(Info(MakeInstrument("Tz3k", sim::testing::Faults({"silence"}))), 1);
  EXPECT_EQ(err_.str(),
            "Connection Error: The Tz3k Firmware Updater is unable to connect to your Tz3k\n"
            " on Comm Port \"simport\".\n\nPlease check your serial cable and Comm Port choice.\n");
}

}  // namespace
}  // namespace vorobsl::cli
