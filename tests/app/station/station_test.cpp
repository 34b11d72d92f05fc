// The station's dispatch with a scripted watch and updates that end when the
// test says: which ports are served when, once per appearance; what stops it;
// and the report's lines. Every wait is for an event, never for time.
#include "app/station/station.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/result_codes.h"
#include "tests/app/station/station_fixture.h"
#include "tests/support/scripted_port_source.h"
#include "tests/support/temp_dir.h"

namespace vorobsl {
namespace {

using testing::Bench;
using testing::ScriptedWatch;

class StationTest : public ::testing::Test {
 protected:
  void Start(int exitAfter) {
    StationSetup setup;
    setup.dataDir = dir_.Path().string();
    setup.reportFile = dir_.File("report.jsonl");
    setup.exitAfter = exitAfter;
    station_ =
        std::make_unique<Station>(setup, watch_, ports_, bench_,
                                  [this](const PortUpdate& update, SideBySide& shared, PortLine&) {
                                    if (update.request.recordedPort == throwsOn_)
                                      throw std::runtime_error("a fault");
                                    return bench_.Run(update, shared);
                                  });
    thread_ = std::thread([this] { station_->Run(); });
  }
  std::vector<nlohmann::json> Report() {
    std::vector<nlohmann::json> lines;
    std::ifstream in(dir_.File("report.jsonl"));
    for (std::string line; std::getline(in, line);)
      lines.push_back(nlohmann::json::parse(line));
    return lines;
  }
  void Stop() {
    station_->Stop();
    bench_.Poke();
  }
  void TearDown() override {
    if (thread_.joinable()) {
      Stop();
      thread_.join();
    }
  }

  testing::TempDir dir_;
  ScriptedWatch watch_;
  testing::ScriptedPortSource ports_;
  Bench bench_;
  std::unique_ptr<Station> station_;
  std::thread thread_;
  std::string throwsOn_;  // the port whose update throws
};

TEST_F(StationTest, EachPortIsServedOncePerAppearance) {
  watch_.Set({{"/w/a", "/dev/pts/1"}});
  Start(4);
  ASSERT_TRUE(bench_.Await("started /w/a"));
  // Another arrives while the first runs; the first one stays plugged in.
  watch_.Set({{"/w/a", "/dev/pts/1"}, {"/w/b", "/dev/pts/2"}});
  ASSERT_TRUE(bench_.Await("started /w/b"));
  bench_.Release("/w/a");
  ASSERT_TRUE(bench_.Await("ended /w/a updated"));
  watch_.Set({{"/w/a", "/dev/pts/1"}, {"/w/b", "/dev/pts/2"}});
  // Unplugged and plugged in again while b runs: a second turn.
  watch_.Set({{"/w/b", "/dev/pts/2"}});
  ASSERT_TRUE(bench_.Await("gone /w/a"));
  watch_.Set({{"/w/a", "/dev/pts/1"}, {"/w/b", "/dev/pts/2"}});
  ASSERT_TRUE(bench_.Await("started /w/a", 2));
  bench_.Release("/w/a");
  // Gone and back between two looks: another plug all the same.
  watch_.Set({{"/w/a", "/dev/pts/1", 1}, {"/w/b", "/dev/pts/2"}});
  ASSERT_TRUE(bench_.Await("started /w/a", 3));
  bench_.Release("/w/a");
  ASSERT_TRUE(bench_.Await("ended /w/a updated", 3));
  bench_.Release("/w/b");
  thread_.join();

  const std::vector<std::string> expected = {
      "arrived /w/a",       "started /w/a", "arrived /w/b", "started /w/b",
      "ended /w/a updated", "gone /w/a",    "arrived /w/a", "started /w/a",
      "ended /w/a updated", "arrived /w/a", "started /w/a", "ended /w/a updated",
      "ended /w/b updated"};
  EXPECT_EQ(bench_.Events(), expected);
  EXPECT_EQ(station_->Ended(), 4);
  std::vector<std::string> reported;
  for (const nlohmann::json& line : Report())
    reported.push_back(line["port"].get<std::string>() + " " + line["serial"].get<std::string>());
  EXPECT_EQ(reported, (std::vector<std::string>{"/w/a SN-/w/a", "/w/a SN-/w/a", "/w/a SN-/w/a",
                                                "/w/b SN-/w/b"}));
}

// Plugged in again while its last update still ends (the port came back to
// another device): served again once that one is over.
TEST_F(StationTest, APortBackDuringItsUpdateIsServedWhenThatEnds) {
  watch_.Set({{"/w/a", "/dev/pts/1"}});
  Start(2);
  ASSERT_TRUE(bench_.Await("started /w/a"));
  watch_.Set({});
  ASSERT_TRUE(bench_.Await("gone /w/a"));
  watch_.Set({{"/w/a", "/dev/pts/7"}});
  bench_.SetResult("/w/a", kNoAnswer);
  bench_.Release("/w/a");
  ASSERT_TRUE(bench_.Await("started /w/a", 2));
  bench_.SetResult("/w/a", 1);
  bench_.Release("/w/a");
  thread_.join();
  const std::vector<nlohmann::json> report = Report();
  ASSERT_EQ(report.size(), 2u);
  EXPECT_EQ(report[0]["outcome"], "failed");
  EXPECT_EQ(report[0]["errorCode"], kNoAnswer);
  EXPECT_EQ(report[0]["device"], "/dev/pts/1");
  EXPECT_EQ(report[1]["outcome"], "updated");
  EXPECT_EQ(report[1]["device"], "/dev/pts/7");
}

// Stopped (Ctrl-C, the window's Stop): what runs is told, nothing new starts.
TEST_F(StationTest, StoppingStartsNothingMoreAndWaitsForWhatRuns) {
  watch_.Set({{"/w/a", "/dev/pts/1"}});
  Start(0);
  ASSERT_TRUE(bench_.Await("started /w/a"));
  Stop();
  ASSERT_TRUE(bench_.Await("interrupted /w/a"));
  watch_.Set({{"/w/a", "/dev/pts/1"}, {"/w/b", "/dev/pts/2"}});
  thread_.join();
  const std::vector<std::string> expected = {"arrived /w/a", "started /w/a", "interrupted /w/a",
                                             "ended /w/a updated"};
  EXPECT_EQ(bench_.Events(), expected);
}

// An update that throws ends as its port's failure, said in the report and
// the log; the station and the update beside it go on.
TEST_F(StationTest, AnUpdateThatThrowsFailsItsOwnPortAlone) {
  throwsOn_ = "/w/bad";
  watch_.Set({{"/w/a", "/dev/pts/1"}, {"/w/bad", "/dev/pts/2"}});
  Start(3);
  ASSERT_TRUE(bench_.Await("ended /w/bad failed"));
  bench_.Release("/w/a");
  ASSERT_TRUE(bench_.Await("ended /w/a updated"));
  // The failed port is served again when it is plugged in again.
  watch_.Set({{"/w/a", "/dev/pts/1"}});
  ASSERT_TRUE(bench_.Await("gone /w/bad"));
  throwsOn_.clear();
  watch_.Set({{"/w/a", "/dev/pts/1"}, {"/w/bad", "/dev/pts/2"}});
  bench_.Release("/w/bad");
  thread_.join();

  std::map<std::string, std::vector<std::string>> outcomes;
  for (const nlohmann::json& line : Report())
    outcomes[line["port"]].push_back(line["outcome"]);
  EXPECT_EQ(outcomes["/w/a"], (std::vector<std::string>{"updated"}));
  EXPECT_EQ(outcomes["/w/bad"], (std::vector<std::string>{"failed", "updated"}));
  const nlohmann::json failed = Report()[0];
  EXPECT_EQ(failed["errorCode"], kProgramFault);
  EXPECT_EQ(failed["message"]["title"], "Program Error");
  EXPECT_NE(failed["message"]["text"].get<std::string>().find("(a fault)"), std::string::npos);
  const std::string log = testing::ReadFileBytes(dir_.File("frmMain.errors.txt"));
  EXPECT_NE(log.find("[/w/bad] VoroBSL Update"), std::string::npos) << log;
  EXPECT_NE(log.find("a fault"), std::string::npos) << log;
}

// The adapter behind a link is known by the system's port list.
TEST_F(StationTest, TheReportNamesTheAdapterWhereTheSystemKnowsIt) {
  ports_.listed.push_back({"ttyUSB3", "FT232R USB UART", true, "0403", "6001", "A50285BI",
                           "/w/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"});
  watch_.Set({{"/w/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "/dev/ttyUSB3"},
              {"/w/pty", "/dev/pts/4"}});
  Start(2);
  bench_.Release("/w/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
  bench_.Release("/w/pty");
  thread_.join();
  std::map<std::string, nlohmann::json> adapters;
  for (const nlohmann::json& line : Report())
    adapters[line["port"]] = line["adapterSerial"];
  EXPECT_EQ(adapters["/w/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"], "A50285BI");
  EXPECT_EQ(adapters["/w/pty"], nullptr);
  // Opened by the device the link leads to: link names outgrow the engine's port names.
  EXPECT_EQ(bench_.Opened("/w/pty"), "/dev/pts/4");
}

TEST(StationReportTest, AnOutcomeIsSaidInTheReportsWords) {
  struct Case {
    std::optional<int> result;
    LeftAlone leftAlone;
    bool settingsIncomplete;
    Outcome outcome;
    nlohmann::json errorCode;
    nlohmann::json versionAfter;
    bool message;
    const char* text;
    bool asked = false;  // the run's one message was a question
  };
  const Case cases[] = {
      {1, LeftAlone::kNo, false, Outcome::kUpdated, nullptr, 204, false, "updated to 2.04 in 31 s"},
      {1, LeftAlone::kNo, true, Outcome::kNotAllRestored, nullptr, 204, true,
       "settings not restored (Batteries Too Low; the settings file is kept)"},
      {0, LeftAlone::kUpToDate, false, Outcome::kUpToDate, nullptr, 203, false,
       "up to date (2.03), nothing written"},
      {0, LeftAlone::kModelNotAsked, false, Outcome::kLeftAlone, nullptr, 203, false,
       "left alone: not among the models to update"},
      {kBatteryLow, LeftAlone::kNo, false, Outcome::kFailed, kBatteryLow, 204, true,
       "failed (error -130, Batteries Too Low)"},
      // A firmware file that could not be loaded: no update began.
      {std::nullopt, LeftAlone::kNo, false, Outcome::kFailed, nullptr, 204, true,
       "failed (not started, Batteries Too Low)"},
      // A question answered Cancel is the reason.
      {kCancelled, LeftAlone::kNo, false, Outcome::kFailed, kCancelled, 204, true,
       "failed (error -40, Newer Firmware)", true},
  };
  for (const Case& c : cases) {
    StationRecord record;
    record.startedAt = 1797120000;
    record.port = {"/dev/serial/by-id/x", "/dev/ttyUSB0"};
    record.update.result = c.result;
    record.update.state.leftAlone = c.leftAlone;
    record.update.state.settingsIncomplete = c.settingsIncomplete;
    record.update.instrument = {"Tz3k", "TK-1", "FIELD01"};
    record.update.durationMs = 31250;
    const nlohmann::json told = {
        {"title", "Batteries Too Low"}, {"text", "low"}, {"kind", "error"}};
    const nlohmann::json asked = {
        {"title", "Newer Firmware"}, {"text", "newer"}, {"kind", "question"}};
    record.update.document = {
        {"model", "Tz3k"},
        {"versionBefore", 203},
        {"versionAfter", 204},
        {"messages",
         {c.asked ? asked : told,
          {{"title", "Data Erase Warning"}, {"text", "w"}, {"kind", "warning"}}}},
        {"differences", nlohmann::json::array()}};
    record.outcome = OutcomeOf(record.update);
    EXPECT_EQ(record.outcome, c.outcome) << OutcomeWord(c.outcome);
    const nlohmann::json line = ReportLine(record);
    EXPECT_EQ(line["outcome"], OutcomeWord(c.outcome));
    EXPECT_EQ(line["errorCode"], c.errorCode) << line.dump();
    EXPECT_EQ(line["versionAfter"], c.versionAfter) << line.dump();
    EXPECT_EQ(line["message"].is_null(), !c.message) << line.dump();
    if (c.message) {
      EXPECT_EQ(line["message"]["title"], c.asked ? "Newer Firmware" : "Batteries Too Low");
    }
    EXPECT_EQ(line["time"], "2026-12-13T00:00:00Z");
    EXPECT_EQ(line["serial"], "TK-1");
    EXPECT_EQ(line["durationMs"], 31250);
    EXPECT_EQ(OutcomeText(record), c.text);
  }
}

}  // namespace
}  // namespace vorobsl
