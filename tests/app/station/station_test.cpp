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
  void Start(int exitAfter, int atOnce = kDefaultAtOnce) {
    StationSetup setup;
    setup.dataDir = dir_.Path().string();
    setup.reportFile = reportFile_;
    setup.exitAfter = exitAfter;
    setup.atOnce = atOnce;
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
  std::string reportFile_ = dir_.File("report.jsonl");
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

// Unplugged during its update, which the station stops (its line died with
// it), and plugged in again (the port came back to another device): served
// again once that one is over.
TEST_F(StationTest, APortBackDuringItsUpdateIsServedWhenThatEnds) {
  watch_.Set({{"/w/a", "/dev/pts/1"}});
  Start(2);
  ASSERT_TRUE(bench_.Await("started /w/a"));
  bench_.SetResult("/w/a", kNoAnswer);
  watch_.Set({});
  ASSERT_TRUE(bench_.Await("gone /w/a"));
  ASSERT_TRUE(bench_.Await("stopped /w/a"));
  watch_.Set({{"/w/a", "/dev/pts/7"}});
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

// Beyond the cap, instruments wait their turn, shown, and go in the order
// they were plugged in.
TEST_F(StationTest, AtMostSoManyRunAtOnceAndTheRestWaitInTurn) {
  watch_.Set({{"/w/c", "/dev/pts/3"}});
  Start(3, 1);
  ASSERT_TRUE(bench_.Await("started /w/c"));
  watch_.Set({{"/w/c", "/dev/pts/3"}, {"/w/b", "/dev/pts/2"}});
  ASSERT_TRUE(bench_.Await("waiting /w/b"));
  watch_.Set({{"/w/c", "/dev/pts/3"}, {"/w/b", "/dev/pts/2"}, {"/w/a", "/dev/pts/1"}});
  ASSERT_TRUE(bench_.Await("waiting /w/a"));
  bench_.Release("/w/c");
  ASSERT_TRUE(bench_.Await("started /w/b"));
  bench_.Release("/w/b");
  ASSERT_TRUE(bench_.Await("started /w/a"));
  bench_.Release("/w/a");
  thread_.join();
  const std::vector<std::string> expected = {
      "arrived /w/c",       "started /w/c", "arrived /w/b",       "waiting /w/b",
      "arrived /w/a",       "waiting /w/a", "ended /w/c updated", "started /w/b",
      "ended /w/b updated", "started /w/a", "ended /w/a updated"};
  EXPECT_EQ(bench_.Events(), expected);
}

// A station whose day goes unrecorded stops: the update that ended is said,
// and no instrument plugged in later is started.
TEST_F(StationTest, AReportLineThatCannotBeWrittenStopsTheStation) {
  reportFile_ = dir_.Path().string();  // a folder
  watch_.Set({{"/w/a", "/dev/pts/1"}});
  Start(0);
  ASSERT_TRUE(bench_.Await("started /w/a"));
  bench_.Release("/w/a");
  thread_.join();
  EXPECT_TRUE(station_->ReportFailed());
  EXPECT_EQ(bench_.Events(),
            (std::vector<std::string>{"arrived /w/a", "started /w/a", "report failed /w/a",
                                      "ended /w/a updated"}));
  EXPECT_LT(CheckReportFile(reportFile_), 0);
  EXPECT_LT(CheckReportFile(dir_.File("missing/report.jsonl")), 0);
  EXPECT_EQ(CheckReportFile(dir_.File("report.jsonl")), 1);
}

TEST(StationReportTest, AnOutcomeIsSaidInTheReportsWordsWithItsNextStep) {
  enum Said { kTold, kAsked, kSilent };  // the run's last message: an error, a question, none
  struct Case {
    std::optional<int> result;
    Outcome outcome;
    const char* text;
    LeftAlone leftAlone = LeftAlone::kNo;
    bool settingsIncomplete = false;
    Said said = kTold;
    uint32_t versionBefore = 203;
    bool pastNoReturn = false;
  };
  const Case cases[] = {
      {1, Outcome::kUpdated, "updated to 2.04 in 31 s"},
      {1, Outcome::kNotAllRestored,
       "settings not restored (Batteries Too Low): set the settings listed by hand; its settings "
       "file is kept",
       LeftAlone::kNo, true},
      {0, Outcome::kUpToDate, "up to date (2.03), nothing written", LeftAlone::kUpToDate},
      {0, Outcome::kLeftAlone, "left alone: not among the models to update",
       LeftAlone::kModelNotAsked},
      {kBatteryLow, Outcome::kFailed,
       "failed (error -130, Batteries Too Low): replace its batteries, then plug it back in"},
      // A firmware file that could not be loaded: no update began.
      {std::nullopt, Outcome::kFailed, "failed (not started, Batteries Too Low)"},
      // Newer firmware, the question answered Cancel: the question is the reason.
      {kCancelled, Outcome::kFailed,
       "failed (error -40, Newer Firmware): its 2.05 is newer than 2.04: tick Answer OK or use "
       "--allow-older to load 2.04",
       LeftAlone::kNo, false, kAsked, 205},
      {kCancelled, Outcome::kFailed, "failed (error -40, Newer Firmware)", LeftAlone::kNo, false,
       kAsked},
      {kNoAnswer, Outcome::kFailed,
       "failed (error -21, Batteries Too Low): left in its bootloader: finish it by name with "
       "vorobsl update --recover-serial TK-1",
       LeftAlone::kNo, false, kTold, 203, true},
      {kNoAnswer, Outcome::kFailed,
       "failed (error -21): check its cable and that it is switched on, then plug it back in",
       LeftAlone::kNo, false, kSilent},
      {kWrongModel, Outcome::kFailed, "failed (error -121): this firmware is for a Tz3k",
       LeftAlone::kNo, false, kSilent},
  };
  const nlohmann::json told = {{"title", "Batteries Too Low"}, {"text", "low"}, {"kind", "error"}};
  const nlohmann::json asked = {
      {"title", "Newer Firmware"}, {"text", "newer"}, {"kind", "question"}};
  const nlohmann::json warned = {
      {"title", "Data Erase Warning"}, {"text", "w"}, {"kind", "warning"}};
  for (const Case& c : cases) {
    StationRecord record;
    record.startedAt = 1797120000;
    record.port = {"/dev/serial/by-id/x", "/dev/ttyUSB0"};
    record.update.result = c.result;
    record.update.state.leftAlone = c.leftAlone;
    record.update.state.settingsIncomplete = c.settingsIncomplete;
    record.update.state.pastNoReturn = c.pastNoReturn;
    record.update.instrument = {"Tz3k", "TK-1", "FIELD01"};
    record.update.durationMs = 31250;
    nlohmann::json messages = nlohmann::json::array();
    if (c.said != kSilent) messages.push_back(c.said == kAsked ? asked : told);
    messages.push_back(warned);
    record.update.document = {
        {"model", "Tz3k"},
        {"versionBefore", c.versionBefore},
        {"versionAfter", 204},
        {"image", {{"title", "Tz3k 2.04"}, {"model", "Tz3k"}, {"version", 204}}},
        {"messages", messages},
        {"differences", nlohmann::json::array()}};
    record.outcome = OutcomeOf(record.update);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(record.outcome, c.outcome) << OutcomeWord(c.outcome);
    EXPECT_EQ(OutcomeText(record), c.text);
    const nlohmann::json line = ReportLine(record);
    EXPECT_EQ(line["outcome"], OutcomeWord(c.outcome));
    const bool failed = c.outcome == Outcome::kFailed;
    EXPECT_EQ(line["errorCode"], failed && c.result ? nlohmann::json(*c.result) : nullptr);
    const bool unchanged = c.outcome == Outcome::kUpToDate || c.outcome == Outcome::kLeftAlone;
    EXPECT_EQ(line["versionAfter"], unchanged ? c.versionBefore : 204);
    // Every failure says why, even one that showed no message.
    const bool explained = failed || c.outcome == Outcome::kNotAllRestored;
    EXPECT_EQ(line["message"].is_null(), !explained) << line.dump();
    if (explained) {
      EXPECT_EQ(line["message"]["title"], c.said == kAsked  ? "Newer Firmware"
                                          : c.said == kTold ? "Batteries Too Low"
                                                            : "Update Failed");
    }
    EXPECT_EQ(line["nextStep"].is_null(), NextStep(record).empty());
    EXPECT_EQ(line["time"], "2026-12-13T00:00:00Z");
    EXPECT_EQ(line["serial"], "TK-1");
    EXPECT_EQ(line["durationMs"], 31250);
  }
}

// The day's count is of instruments: an instrument's last turn counts.
TEST(StationReportTest, TheTallyCountsInstrumentsByTheirLastTurn) {
  struct Turn {
    const char* link;
    const char* serial;
    Outcome outcome;
  };
  struct Case {
    std::vector<Turn> turns;
    const char* summary;
  };
  const Case cases[] = {
      {{}, "no instrument"},
      // Cut mid-upload and finished when plugged back; another up to date.
      {{{"/w/a", "TK-1", Outcome::kFailed},
        {"/w/b", "TK-2", Outcome::kUpToDate},
        {"/w/a", "TK-1", Outcome::kUpdated}},
       "2 instruments: 1 updated, 1 up to date (3 turns)"},
      // Failed before it said its serial number, then updated on the same link.
      {{{"/w/a", "", Outcome::kFailed}, {"/w/a", "TK-1", Outcome::kUpdated}},
       "1 instrument: 1 updated (2 turns)"},
      // Two instruments one after the other on one link, the second without one.
      {{{"/w/a", "TK-1", Outcome::kUpdated}, {"/w/a", "", Outcome::kFailed}},
       "2 instruments: 1 updated, 1 failed"},
      // Moved to another link: still one instrument.
      {{{"/w/a", "TK-1", Outcome::kFailed}, {"/w/b", "TK-1", Outcome::kUpdated}},
       "1 instrument: 1 updated (2 turns)"},
  };
  for (const Case& c : cases) {
    InstrumentTally tally;
    for (const Turn& turn : c.turns) {
      StationRecord record;
      record.port = {turn.link, ""};
      record.update.instrument = {"Tz3k", turn.serial, ""};
      record.outcome = turn.outcome;
      tally.Add(record);
    }
    EXPECT_EQ(tally.Summary(), c.summary);
  }
}

TEST(StationReportTest, InstrumentTextHasNoStrayBlanks) {
  EXPECT_EQ(InstrumentText({"", "TK-100004", ""}), "TK-100004");
  EXPECT_EQ(InstrumentText({"Tz3k", "", "FIELD01"}), "Tz3k FIELD01");
  EXPECT_EQ(InstrumentText({"", "", ""}), "");
}

}  // namespace
}  // namespace vorobsl
