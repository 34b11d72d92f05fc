// The station window's logic against a scripted toolkit: start-up, the
// firmware at the top, a tile per port with its outcome's colour, the counts,
// today's report, stopping and closing; the ports plugged in by the test and
// their updates ended when it says.
#include "app/station/station_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/result_codes.h"
#include "tests/app/station/fake_station_toolkit.h"
#include "tests/app/station/station_fixture.h"
#include "tests/support/scripted_port_source.h"
#include "tests/support/temp_dir.h"

namespace vorobsl {
namespace {

using C = StationControl;

class StationFormTest : public ::testing::Test {
 protected:
  void Show(std::vector<std::string> arguments = {}) {
    StationFormSetup setup = testing::ScriptedStationSetup(dir_.Path().string(), &ports_, &watch_,
                                                           &updates_, "Connecting to Tz3k...", 40);
    setup.arguments.insert(setup.arguments.end(), arguments.begin(), arguments.end());
    form_ = std::make_unique<StationForm>(&toolkit_, std::move(setup));
    toolkit_.form = form_.get();
    form_->FormShow();
  }

  const TileView* TileOf(const std::string& port) {
    for (const TileView& tile : toolkit_.tiles) {
      if (tile.port == port) return &tile;
    }
    return nullptr;
  }

  testing::TempDir dir_;
  testing::ScriptedPortSource ports_;
  testing::FakeStationToolkit toolkit_;
  testing::Bench updates_;
  testing::ScriptedWatch* watch_ = nullptr;  // the form's, while the station runs
  std::unique_ptr<StationForm> form_;
};

TEST_F(StationFormTest, StartUpShowsTheFirmwareAndWaitsForStart) {
  Show();
  EXPECT_EQ(toolkit_.caption, "VoroBSL Production Station");
  EXPECT_EQ(toolkit_.Text(C::kFirmware), "Firmware: Tz3k 2.04 (built in)");
  EXPECT_EQ(toolkit_.Text(C::kCounts), "0 updated · 0 failed · 0 up to date");
  EXPECT_EQ(toolkit_.Text(C::kStart), "Start");
  EXPECT_TRUE(toolkit_.Enabled(C::kStart));
  // A firmware file is for repairs, as in the updater's window.
  EXPECT_FALSE(toolkit_.Enabled(C::kChooseFirmware));
  EXPECT_TRUE(toolkit_.Checked(C::kAnswerYes));
  EXPECT_FALSE(toolkit_.Checked(C::kForce));
  EXPECT_EQ(toolkit_.Text(C::kStatus), "Press Start, then plug instruments in at /w.");
  EXPECT_TRUE(toolkit_.tiles.empty());
}

TEST_F(StationFormTest, EachPortGetsATileAndTheCountsFollowTheOutcomes) {
  Show();
  form_->Command(C::kStart);
  ASSERT_EQ(toolkit_.questions.size(), 1u);
  EXPECT_EQ(toolkit_.questions[0].title, "Data Erase Warning");
  // The station's warning, not one model's updater's.
  EXPECT_NE(toolkit_.questions[0].text.find("The VoroBSL Production Station will erase"),
            std::string::npos)
      << toolkit_.questions[0].text;
  ASSERT_TRUE(form_->Running());
  EXPECT_EQ(toolkit_.Text(C::kStart), "Stop");
  EXPECT_FALSE(toolkit_.Enabled(C::kForce));
  EXPECT_FALSE(toolkit_.Enabled(C::kAnswerYes));

  watch_->Set({{"/w/usb-a", "/dev/ttyUSB0"}, {"/w/usb-b", "/dev/ttyUSB1"}});
  ASSERT_TRUE(toolkit_.RunUntil([&] {
    return TileOf("usb-a") != nullptr && TileOf("usb-b") != nullptr &&
           TileOf("usb-a")->progress == 40 && TileOf("usb-b")->progress == 40;
  }));
  EXPECT_EQ(TileOf("usb-a")->status, "Connecting to Tz3k...");
  EXPECT_EQ(TileOf("usb-a")->tone, Tone::kWorking);

  updates_.SetResult("/w/usb-b", kBatteryLow);
  updates_.Release("/w/usb-a");
  updates_.Release("/w/usb-b");
  ASSERT_TRUE(toolkit_.RunUntil([&] {
    return toolkit_.Text(C::kCounts) == "1 updated · 1 failed · 0 up to date (2 instruments)";
  }));
  const TileView& a = *TileOf("usb-a");
  EXPECT_EQ(a.tone, Tone::kGood);
  EXPECT_EQ(a.instrument, "Tz3k SN-/w/usb-a");
  EXPECT_EQ(a.name, "FIELD01");
  EXPECT_EQ(a.status, "updated to 2.04 in 0 s");
  EXPECT_EQ(a.progress, -1);  // no bar once over
  EXPECT_EQ(TileOf("usb-b")->tone, Tone::kBad);
  EXPECT_EQ(TileOf("usb-b")->status,
            "failed (error -130): replace its batteries, then plug it back in");
  EXPECT_EQ(toolkit_.bells, 2);

  // Unplugged, its tile says so; plugged in again, it starts over.
  watch_->Set({{"/w/usb-b", "/dev/ttyUSB1"}});
  ASSERT_TRUE(toolkit_.RunUntil([&] { return !TileOf("usb-a")->present; }));
  EXPECT_EQ(TileOf("usb-a")->tone, Tone::kGood);
  watch_->Set({{"/w/usb-a", "/dev/ttyUSB0"}, {"/w/usb-b", "/dev/ttyUSB1"}});
  ASSERT_TRUE(toolkit_.RunUntil([&] { return TileOf("usb-a")->present; }));
  EXPECT_EQ(TileOf("usb-a")->tone, Tone::kWorking);
  EXPECT_EQ(toolkit_.tiles.size(), 2u);

  // Today's report, a click away, while the station runs.
  form_->Command(C::kReport);
  ASSERT_TRUE(toolkit_.report);
  EXPECT_EQ(toolkit_.report->path, form_->ReportPath());
  ASSERT_EQ(toolkit_.report->rows.size(), 2u);
  std::vector<std::string> outcomes;
  for (const std::vector<std::string>& row : toolkit_.report->rows)
    outcomes.push_back(row[1] + " " + row[3] + " " + row[7]);
  std::sort(outcomes.begin(), outcomes.end());  // in the order they ended
  EXPECT_EQ(outcomes, (std::vector<std::string>{"usb-a SN-/w/usb-a updated",
                                                "usb-b SN-/w/usb-b failed (error -130)"}));

  // Stopped: the update running is told, and the window is idle once it ends.
  form_->Command(C::kStart);
  EXPECT_FALSE(toolkit_.Enabled(C::kStart));
  updates_.Poke();
  ASSERT_TRUE(toolkit_.RunUntil([&] { return !form_->Running(); }));
  EXPECT_EQ(toolkit_.Text(C::kStart), "Start");
  EXPECT_TRUE(toolkit_.Enabled(C::kStart));
  EXPECT_TRUE(toolkit_.Enabled(C::kForce));
}

// Rows as the turns began, whatever order they ended in; the export keeps a
// name that a spreadsheet would run as a formula a name.
TEST_F(StationFormTest, TodaysReportReadsInTheOrderTurnsBeganAndExportsCsv) {
  Show();
  const auto line = [](const char* time, const char* name) {
    return nlohmann::json{{"time", time},       {"port", "/w/usb-a"}, {"model", "Tz3k"},
                          {"serial", "TK-1"},   {"name", name},       {"outcome", "updated"},
                          {"durationMs", 31000}}
               .dump() +
           "\n";
  };
  std::filesystem::create_directories(dir_.Path() / "reports");
  {
    std::ofstream report(form_->TodaysReport());
    report << line("2026-12-13T10:05:00Z", "=HYPERLINK(\"x\")") << line("2026-12-13T10:00:00Z", "B")
           << "not json\n";
  }
  form_->Command(C::kReport);
  ASSERT_TRUE(toolkit_.report);
  ASSERT_EQ(toolkit_.report->rows.size(), 2u);
  EXPECT_EQ(toolkit_.report->rows[0][4], "B");
  EXPECT_EQ(toolkit_.report->rows[1][4], "=HYPERLINK(\"x\")");
  EXPECT_EQ(toolkit_.report->header.size(), toolkit_.report->rows[0].size());

  const std::string csv = dir_.File("today.csv");
  EXPECT_FALSE(toolkit_.report->exportCsv(csv));
  std::ifstream written(csv, std::ios::binary);  // the line ends as written, on every system
  std::string header, first, second;
  std::getline(written, header);
  std::getline(written, first);
  std::getline(written, second);
  EXPECT_EQ(header, "Time,Port,Model,Serial,Name,Before,After,Outcome,Next step,Seconds\r");
  EXPECT_EQ(first, "2026-12-13T10:00:00Z,usb-a,Tz3k,TK-1,B,,,updated,,31\r");
  EXPECT_EQ(second,
            "2026-12-13T10:05:00Z,usb-a,Tz3k,TK-1,\"'=HYPERLINK(\"\"x\"\")\",,,updated,,31\r");
  const std::optional<Message> refused =
      toolkit_.report->exportCsv(dir_.File("no/such/folder.csv"));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->title, "Export Error");
}

// A station whose day cannot be recorded does not start.
TEST_F(StationFormTest, AReportThatCannotBeWrittenKeepsTheStationStopped) {
  Show();
  std::filesystem::create_directories(form_->TodaysReport());
  form_->Command(C::kStart);
  EXPECT_FALSE(form_->Running());
  ASSERT_EQ(toolkit_.notices.size(), 1u);
  EXPECT_EQ(toolkit_.notices[0].title, "Report Error");
  EXPECT_EQ(toolkit_.Text(C::kStart), "Start");
}

TEST_F(StationFormTest, TheEraseWarningDeclinedStartsNothing) {
  Show();
  toolkit_.answerOk = false;
  form_->Command(C::kStart);
  EXPECT_FALSE(form_->Running());
  EXPECT_EQ(toolkit_.Text(C::kStart), "Start");
  EXPECT_EQ(watch_, nullptr);
}

// The window closes only once the updates that have left their firmware are over.
TEST_F(StationFormTest, ClosingStopsTheStationFirst) {
  Show();
  form_->Command(C::kStart);
  watch_->Set({{"/w/usb-a", "/dev/ttyUSB0"}});
  ASSERT_TRUE(updates_.Await("started /w/usb-a"));
  toolkit_.Close();
  EXPECT_FALSE(toolkit_.closed);
  updates_.Poke();
  ASSERT_TRUE(toolkit_.RunUntil([&] { return toolkit_.closed; }));
  EXPECT_FALSE(form_->Running());
}

// A port unplugged mid-update stops its own update; the one beside it is
// told nothing and ends as it would.
TEST_F(StationFormTest, UnpluggingAPortStopsItsUpdateAlone) {
  Show();
  form_->Command(C::kStart);
  watch_->Set({{"/w/usb-a", "/dev/ttyUSB0"}, {"/w/usb-b", "/dev/ttyUSB1"}});
  ASSERT_TRUE(updates_.Await("started /w/usb-a"));
  ASSERT_TRUE(updates_.Await("started /w/usb-b"));
  updates_.SetResult("/w/usb-a", kCancelled);  // as a stopped update ends

  watch_->Set({{"/w/usb-b", "/dev/ttyUSB1"}});
  ASSERT_TRUE(toolkit_.RunUntil([&] { return TileOf("usb-a") && !TileOf("usb-a")->present; }));
  updates_.Poke();
  ASSERT_TRUE(toolkit_.RunUntil([&] { return TileOf("usb-a")->tone == Tone::kBad; }));
  EXPECT_EQ(TileOf("usb-b")->tone, Tone::kWorking);
  EXPECT_TRUE(form_->Running());

  updates_.Release("/w/usb-b");
  ASSERT_TRUE(toolkit_.RunUntil([&] {
    return toolkit_.Text(C::kCounts) == "1 updated · 1 failed · 0 up to date (2 instruments)";
  }));
  EXPECT_EQ(TileOf("usb-b")->tone, Tone::kGood);
  const std::vector<std::string> events = updates_.Events();
  EXPECT_NE(std::find(events.begin(), events.end(), "stopped /w/usb-a"), events.end());
  for (const char* untold : {"stopped /w/usb-b", "interrupted /w/usb-a", "interrupted /w/usb-b"})
    EXPECT_EQ(std::find(events.begin(), events.end(), untold), events.end()) << untold;
}

TEST_F(StationFormTest, RepairsMayChooseAFirmwareFile) {
  Show({"-rep"});
  EXPECT_TRUE(toolkit_.Enabled(C::kChooseFirmware));
  toolkit_.chosenFile = dir_.File("missing.txt");
  form_->Command(C::kChooseFirmware);
  ASSERT_EQ(toolkit_.notices.size(), 1u);
  EXPECT_EQ(toolkit_.notices[0].title, "File Error");
  EXPECT_EQ(toolkit_.Text(C::kFirmware), "Firmware: Tz3k 2.04 (built in)");

  // Unsigned: sent only once the user says so, asked once, naming the file.
  toolkit_.chosenFile = std::string(VOROBSL_SOURCE_DIR) + "/firmware/Tz3k-2-04.txt";
  toolkit_.answerOk = false;
  form_->Command(C::kChooseFirmware);
  ASSERT_EQ(toolkit_.questions.size(), 1u);
  EXPECT_NE(toolkit_.questions[0].text.find("Tz3k-2-04.txt"), std::string::npos);
  EXPECT_EQ(toolkit_.Text(C::kFirmware), "Firmware: Tz3k 2.04 (built in)");
  toolkit_.answerOk = true;
  form_->Command(C::kChooseFirmware);
  EXPECT_EQ(toolkit_.notices.size(), 1u);
  EXPECT_EQ(toolkit_.questions.size(), 2u);
  EXPECT_EQ(toolkit_.Text(C::kFirmware), "Firmware: Tz3k 2.04 from Tz3k-2-04.txt; signature: none");
  // Repairs erase nothing: no warning to answer.
  form_->Command(C::kStart);
  EXPECT_EQ(toolkit_.questions.size(), 2u);
  EXPECT_TRUE(form_->Running());
}

}  // namespace
}  // namespace vorobsl
