// Whole updates against the simulated instruments on the in-process line: the
// sequence and its frame exactly as the window and the command line run them,
// in virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "host/disk_steps.h"
#include "protocol/instrument/voro_protocol.h"
#include "tests/app/update_fixture.h"

namespace vorobsl {
namespace {

TEST_F(UpdateTest, Tz3kIsUpdatedWithTheBuiltInImageAndKeepsItsSettings) {
  Connect(MakeInstrument("Tz3k"));
  ExpectUpdatedTo("TZ3K 2.04");
  EXPECT_TRUE(updater_.State().settingsReadBack);

  const std::vector<std::string> steps(view_.statuses.begin(), view_.statuses.end() - 1);
  EXPECT_EQ(steps, (std::vector<std::string>{
                       "Connecting to Tz3k...", "Checking battery power...",
                       "Saving settings for this Tz3k...", "Starting the firmware loader...",
                       "Erasing firmware memory...", "Uploading new firmware code...",
                       "Restarting the Tz3k, please wait...", "Checking new firmware...",
                       "Restoring settings..."}));
  EXPECT_EQ(view_.statuses.back().rfind("Successfully updated firmware in ", 0), 0u);
  EXPECT_NE(LogText().find("VoroBSL Host: Finished updating device in "), std::string::npos);

  ExpectSettings({{"i", "FIELD01"},
                  {"sn", "TK-040117"},
                  {"w", "900"},
                  {"padc", "50"},
                  {"ports", "1 3 5 7 9"},
                  {"d", "2026-11-30"}});  // the clock was set: new firmware starts at 2000-1-1
  EXPECT_EQ(Setting("t").substr(0, 3), "11:");
  EXPECT_EQ(RestartWaitMs(), 100u + 1000u);  // the port's settling time and the Tz3k's delay
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

TEST_F(UpdateTest, ProgressRunsThroughEveryStepOfACompleteRun) {
  Connect(MakeInstrument("Tz3k"));
  ASSERT_EQ(updater_.StartUpdate(), 1);

  const std::vector<int>& p = view_.progress;
  // Start, connect, battery, loader, erase start, 13 erase reports, upload start.
  std::vector<int> expected = {0, 2, 4, 6, 8};
  for (int position = 9; position <= 21; ++position)
    expected.push_back(position);
  expected.push_back(21);
  ASSERT_GT(p.size(), expected.size() + 6);
  EXPECT_EQ(std::vector<int>(p.begin(), p.begin() + static_cast<long>(expected.size())), expected);
  // 42 upload reports climb by about 1.72 to 93; then restart, check, restore, erase, done.
  const std::vector<int> upload(p.begin() + static_cast<long>(expected.size()), p.end() - 5);
  ASSERT_EQ(upload.size(), 42u);
  for (size_t i = 1; i < upload.size(); ++i) {
    EXPECT_GE(upload[i] - upload[i - 1], 1);
    EXPECT_LE(upload[i] - upload[i - 1], 2);
  }
  EXPECT_EQ(upload.front(), 23);
  EXPECT_EQ(upload.back(), 93);
  EXPECT_EQ(std::vector<int>(p.end() - 5, p.end()), (std::vector<int>{92, 94, 96, 98, 100}));
}

// A short image moves the bar more than the upload's 69 positions: it stops at 100.
TEST_F(UpdateTest, AShortImageKeepsTheBarWithinItsRange) {
  image_ = MakeTestImage("TZ3K 2.05", 0xC000, 0x40);
  const std::string path = dir_.File("Tz3k-2-05.txt");
  testing::WriteFileBytes(path, sim::testing::TiTxtOf(image_));
  ASSERT_EQ(updater_.LoadFirmwareFile(path), std::nullopt);
  ASSERT_GT(updater_.State().uploadStep, 79.0f);
  Connect(MakeInstrument("Tz3k"));
  ExpectUpdatedTo("TZ3K 2.05");
  const std::vector<int>& p = view_.progress;
  EXPECT_EQ(*std::max_element(p.begin(), p.end()), 100);
  EXPECT_GE(*std::min_element(p.begin(), p.end()), 0);
}

TEST_F(UpdateTest, Tz30IsUpdatedWithItsDataErasedAndRadioAndCalibrationsRestored) {
  LoadImage("Tz30-1-14.txt", "TZ30 1.14");
  Connect(MakeInstrument("Tz30"));
  ExpectUpdatedTo("TZ30 1.14");

  EXPECT_EQ(view_.statuses[view_.statuses.size() - 2], "Erasing old data...");
  EXPECT_EQ(instrument_->State().records, 0u);
  ExpectSettings({{"i", "TZ30LAB"},
                  {"r", "1"},
                  {"rch", "3"},
                  {"rsch", "1F40"},
                  {"adc30", "10 1 20 2 30 3 40 4 50 5 165"},
                  {"adc15", "11 2 21 3 31 4 41 5 51 6 175"},
                  {"build", "T113-2210"}});
}

TEST_F(UpdateTest, BenchInstrumentWithServiceLoginIsUpdated) {
  LoadImage("HYGRL-1-21.txt", "HYGRL 1.21");
  Connect(MakeInstrument("Hygrometer L"));
  ExpectUpdatedTo("HYGRL 1.21");

  EXPECT_TRUE(Heard("login *4827"));
  EXPECT_TRUE(Heard("logout"));
  ExpectSettings({{"sn", "HL-20931"},
                  {"lang", "1"},
                  {"contr", "12"},
                  {"fvals", "0.98 1.02 0.50"},
                  {"uvals", "2.5 3.1"}});
}

// A USB adapter holds each short answer back until its latency timer's next
// tick (16 ms on an FTDI chip unless set lower): every update still succeeds,
// only later.
TEST_F(UpdateTest, UpdatesBehindSlowUsbAdaptersSucceed) {
  uint32_t direct = 0;
  for (const uint32_t latency : {0u, 16u, 32u}) {
    SCOPED_TRACE(latency);
    view_.notices.clear();
    sim::SimTiming timing = sim::WireTiming();
    timing.adapterLatencyMs = latency;
    Connect(MakeInstrument("Tz3k", {}, SimMode::kApp, timing));
    const uint32_t start = clock_.Milliseconds();
    ExpectUpdatedTo("TZ3K 2.04");
    ExpectSettings({{"i", "FIELD01"}, {"sn", "TK-040117"}, {"ports", "1 3 5 7 9"}});
    const uint32_t took = clock_.Milliseconds() - start;
    if (latency == 0) {
      direct = took;
    } else {
      EXPECT_GT(took, direct);
    }
  }
}

TEST_F(UpdateTest, SolumTeBehindTheCommDeviceIsUpdated) {
  LoadImage("SolumTE-1-22.txt", "Solum-TE 1.22");
  // A file's name cannot carry this model (the code holds a '-', where the
  // name is cut), so the image is marked for it as a built-in one would be.
  host_.modelIndex = kModelSolumTe;
  updater_.TakeImage();
  Connect(MakeInstrument("Solum-TE"));
  ExpectUpdatedTo("Solum-TE 1.22");
  // The sensor keeps its address and calibration itself: nothing is saved or sent.
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "history"));
  ExpectSettings(
      {{sim::kSensorAddressKey, "0"}, {sim::kSensorCalibrationKey, "CAL 0.981 0.012 23.5"}});
}

TEST_F(UpdateTest, InstrumentLeftInItsBootloaderIsFinishedWithTheEarlierRunsSettings) {
  testing::WriteFileBytes(SettingsFile(),
                          "***** Auto-Generated Settings File -- DO NOT EDIT *****\r\n\r\n"
                          "type=\"Tz3k\"\r\nname=\"RESCUED\"\r\nsn=\"TK-777\"\r\nwake=\"300\"\r\n"
                          "padc=\"40\"\r\nports=\"2 4 6 8 10\"\r\nrmode=\"0\"\r\nrch=\"0\"\r\n"
                          "rsch=\"0\"\r\ndata=\"0\"\r\n");
  Connect(MakeInstrument("Tz3k", {}, SimMode::kActiveBootloader));
  view_.answerOk = true;
  ExpectUpdatedTo("TZ3K 2.04");

  // The user is asked whose settings these are.
  ASSERT_EQ(view_.questions.size(), 1u);
  EXPECT_EQ(view_.questions[0].title, "Recover Settings");
  EXPECT_NE(view_.questions[0].text.find("Tz3k \"RESCUED\", serial number TK-777, saved "),
            std::string::npos)
      << view_.questions[0].text;
  EXPECT_EQ(std::vector<std::string>(view_.statuses.begin(), view_.statuses.begin() + 2),
            (std::vector<std::string>{"Connecting to Tz3k...", "Starting the firmware loader..."}));
  EXPECT_EQ(std::vector<int>(view_.progress.begin(), view_.progress.begin() + 4),
            (std::vector<int>{0, 2, 6, 8}));
  EXPECT_FALSE(Heard("get -batt"));
  EXPECT_EQ(LogText().find("VPSaveInfo"), std::string::npos);
  // The port's settling time and the restart delay of the image's model: the
  // instrument gave no model of its own.
  EXPECT_EQ(RestartWaitMs(), 100u + InstrumentModelAt(kModelTz3k).restartDelayMs);
  ExpectSettings({{"i", "RESCUED"}, {"sn", "TK-777"}, {"w", "300"}, {"padc", "40"}});
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

TEST_F(UpdateTest, ARunOf73point9SecondsReports73) {
  Connect(MakeInstrument("Tz3k"));
  uint32_t start = clock_.Milliseconds();
  ASSERT_EQ(updater_.StartUpdate(), 1);
  const uint32_t lasting = clock_.Milliseconds() - start;
  ASSERT_LT(lasting, 73900u);

  // The same run again, the user's machine 73.9 - lasting seconds slower.
  Connect(MakeInstrument("Tz3k"));
  bool slowed = false;
  view_.onPump = [&] {
    if (!slowed) clock_.Advance(73900 - lasting);
    slowed = true;
  };
  start = clock_.Milliseconds();
  ASSERT_EQ(updater_.StartUpdate(), 1);
  ASSERT_EQ(clock_.Milliseconds() - start, 73900u);
  EXPECT_EQ(view_.statuses.back(), "Successfully updated firmware in 73 seconds.");
  EXPECT_NE(LogText().find("VoroBSL Host: Finished updating device in 73 seconds\r\n"),
            std::string::npos);
}

// Found in its bootloader, an instrument gives no model record, but the image
// names its model: the updater lets it restart for as long as that model
// needs. A Hygrometer L taking its full 8.5 s was reconnected to at once, the
// retries ran out while it booted, and the recovery failed with -20.
TEST_F(UpdateTest, AnInstrumentFoundInItsBootloaderIsGivenItsModelsRestartTime) {
  LoadImage("HYGRL-1-21.txt", "HYGRL 1.21");
  sim::SimTiming timing = sim::WireTiming();
  timing.restartMs = InstrumentModelAt(kModelHygrometerL).restartDelayMs;
  Connect(MakeInstrument("Hygrometer L", {}, SimMode::kActiveBootloader, timing));
  view_.answerOk = true;  // to load the firmware, knowing of no settings to restore
  EXPECT_EQ(updater_.StartUpdate(), 1) << LogText();
  EXPECT_EQ(instrument_->Firmware().identification, "HYGRL 1.21");
  EXPECT_GE(RestartWaitMs(), timing.restartMs);
}

// An instrument found in its bootloader with no settings file left: the
// firmware alone, chosen, goes on to set the clock, erase the old data of the
// logger (nameless now, as nothing gave its name back) and ends as a success
// with no message about a file nobody had.
TEST_F(UpdateTest, TheFirmwareAloneChosenEndsAsASuccess) {
  LoadImage("Tz30-1-14.txt", "TZ30 1.14");
  Connect(MakeInstrument("Tz30", {}, SimMode::kActiveBootloader));
  ASSERT_GT(instrument_->State().records, 0u);
  ASSERT_FALSE(std::filesystem::exists(SettingsFile()));
  view_.answerOk = true;  // to load the firmware, knowing of no settings to restore
  EXPECT_EQ(updater_.StartUpdate(), 1) << LogText();
  ASSERT_EQ(view_.questions.size(), 1u);
  EXPECT_NE(view_.questions[0].text.find("Click OK to load the Tz30 firmware without restoring "
                                         "any settings."),
            std::string::npos)
      << view_.questions[0].text;
  EXPECT_FALSE(updater_.State().settingsIncomplete);
  EXPECT_TRUE(view_.notices.empty()) << view_.notices[0].text;
  EXPECT_EQ(instrument_->Firmware().identification, "TZ30 1.14");
  EXPECT_TRUE(Heard("set -d 2026-11-30"));
  EXPECT_EQ(view_.statuses.end()[-2], "Erasing old data...");
  EXPECT_EQ(instrument_->State().records, 0u);
  EXPECT_EQ(view_.statuses.back().rfind("Successfully updated firmware in ", 0), 0u);
  EXPECT_EQ(view_.progress.back(), 100);
}

TEST_F(UpdateTest, DontEraseDataLeavesTheDataAlone) {
  LoadImage("Tz30-1-14.txt", "TZ30 1.14");
  Connect(MakeInstrument("Tz30"));
  const uint32_t records = instrument_->State().records;
  ASSERT_GT(records, 0u);
  Request([](UpdateRequest& request) { request.dontEraseData = true; });
  ExpectUpdatedTo("TZ30 1.14");
  for (const std::string& status : view_.statuses)
    EXPECT_NE(status, "Erasing old data...");
  EXPECT_FALSE(Heard("yes"));
  EXPECT_EQ(instrument_->State().records, records);
}

// A file of vectors only has no code: refused before the instrument is
// touched, where it would have been found only with the flash erased.
TEST_F(UpdateTest, AnImageWithoutCodeIsRefusedBeforeAnythingIsSent) {
  const std::string path = dir_.File("Tz3k-2-05.txt");
  testing::WriteFileBytes(path, "@FFFE\r\n00 C0\r\nq\r\n");
  ASSERT_EQ(updater_.LoadFirmwareFile(path), std::nullopt);
  Connect(MakeInstrument("Tz3k"));
  EXPECT_EQ(updater_.StartUpdate(), kMissingArgument);
  ExpectOnlyNotice("Firmware Upload Error",
                   "The Tz3k Firmware Updater encountered an error working with your Tz3k.\n\n"
                   "Please try again.\n\n[Error -10]");
  EXPECT_TRUE(heard_.empty());
  EXPECT_EQ(instrument_->State().mode, SimMode::kApp);
}

TEST_F(UpdateTest, AnotherModelIsRefusedAndLeftAlone) {
  Connect(MakeInstrument("Tz30"));
  EXPECT_EQ(updater_.StartUpdate(), kWrongModel);
  ExpectOnlyNotice(
      "Wrong Device",
      "The Tz3k Firmware Updater expected to find a Tz3k;\nhowever, it found a Tz30.\n\n"
      "This updater can not update a Tz30.");
  EXPECT_FALSE(Heard("boot ZUPH"));
  EXPECT_EQ(instrument_->State().mode, SimMode::kApp);
  EXPECT_EQ(view_.progress.back(), 0);
  EXPECT_TRUE(view_.statusHidden);
}

// The port's own trouble is the run's code, for scripts; the message is the same.
TEST_F(UpdateTest, APortThatIsNotThereEndsWithItsOwnCode) {
  Connect(MakeInstrument("Tz3k"), "another port");
  EXPECT_EQ(updater_.StartUpdate(), kPortNotFound);
  ExpectOnlyNotice("Connection Error",
                   "Comm Port \"simport USB Serial Port\" isn't available.\n"
                   "Please choose a new Comm Port to use.");
  Connect(MakeInstrument("Tz3k", Faults({"silence"})));
  EXPECT_EQ(updater_.StartUpdate(), kNotListening);
}

TEST_F(UpdateTest, NewerFirmwareIsOnlyReplacedWhenTheUserSaysSo) {
  Connect(MakeInstrument("Tz3k"));
  sim::InstrumentState state = instrument_->State();
  state.version = "2.05";
  Connect(std::make_unique<Instrument>(std::move(state), FaultSet{}, sim::WireTiming()));
  EXPECT_EQ(updater_.StartUpdate(), kCancelled);
  ASSERT_EQ(view_.questions.size(), 1u);
  EXPECT_EQ(view_.questions[0].title, "Newer Firmware");
  EXPECT_EQ(view_.questions[0].text,
            "The firmware in your Tz3k\nis newer than the version in this updater.\n\n"
            "Are you sure you want to load older firmware.");
  EXPECT_TRUE(view_.notices.empty());
  EXPECT_FALSE(Heard("boot ZUPH"));

  // The same version as the image's is updated without a question.
  state = instrument_->State();
  state.version = "2.04";
  Connect(std::make_unique<Instrument>(std::move(state), FaultSet{}, sim::WireTiming()));
  view_.questions.clear();
  EXPECT_EQ(updater_.StartUpdate(), 1);
  EXPECT_TRUE(view_.questions.empty());
}

// The window's update waits only for the answer to a question: each comes
// between two exchanges, with the last command the updater sent whole, never
// in the middle of a command or a frame.
TEST_F(UpdateTest, QuestionsComeBetweenExchanges) {
  struct Case {
    const char* title;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"Newer Firmware",
       [&] {
         sim::InstrumentState state = MakeInstrument("Tz3k")->State();
         state.version = "2.05";
         Connect(std::make_unique<Instrument>(std::move(state), FaultSet{}, sim::WireTiming()));
       }},
      {"Settings Retrieve Error",
       [&] {
         Request([](UpdateRequest& request) { request.repMode = true; });
         Connect(MakeInstrument("Tz3k", Faults({"settings-fail"})));
       }},
      {"Recover Settings",
       [&] {
         testing::WriteFileBytes(SettingsFile(),
                                 "***** Auto-Generated Settings File -- DO NOT EDIT *****\r\n\r\n"
                                 "type=\"Tz3k\"\r\nname=\"RESCUED\"\r\nsn=\"TK-777\"\r\n");
         Connect(MakeInstrument("Tz3k", {}, SimMode::kActiveBootloader));
       }},
  };
  for (const Case& c : cases) {
    c.arrange();
    view_.questions.clear();
    bool between = false;
    view_.onQuestion = [&](const Message&) {
      between = !heard_.empty() && heard_.back().back() == '\r';
    };
    updater_.StartUpdate();
    // Declined, a recovery question is followed by the firmware alone's.
    ASSERT_GE(view_.questions.size(), 1u) << c.title;
    EXPECT_EQ(view_.questions[0].title, c.title);
    EXPECT_TRUE(between) << c.title << ": last heard " << ::testing::PrintToString(heard_.back());
  }
}

// The station's choice of instruments: one it does not want is identified
// and left exactly as it was, with no file or journal entry about it.
TEST_F(UpdateTest, TheRequestLeavesTheInstrumentsItDoesNotWantAsTheyAre) {
  struct Case {
    const char* model;
    const char* version;
    std::vector<int> onlyModels;
    bool reloadSameVersion;
    int result;
    LeftAlone why;
    const char* status;  // the last one
  };
  const Case cases[] = {
      {"Tz30",
       "2.10",
       {kModelTz3k},
       true,
       0,
       LeftAlone::kModelNotAsked,
       "Left alone: a Tz30 is not among the models to update; nothing was changed."},
      {"Tz3k",
       "2.04",
       {},
       false,
       0,
       LeftAlone::kUpToDate,
       "Up to date: this Tz3k runs firmware 2.04 already; nothing was changed."},
      {"Tz3k",
       "2.04",
       {kModelTz30, kModelTz3k},
       false,
       0,
       LeftAlone::kUpToDate,
       "Up to date: this Tz3k runs firmware 2.04 already; nothing was changed."},
      {"Tz3k", "2.03", {kModelTz3k}, false, 1, LeftAlone::kNo, "Successfully updated"},
      // Loading the same version again is asked for (--force).
      {"Tz3k", "2.04", {}, true, 1, LeftAlone::kNo, "Successfully updated"},
      // A model asked for that the image is not for is still refused.
      {"Tz30", "2.10", {kModelTz30}, false, kWrongModel, LeftAlone::kNo, ""},
  };
  for (const Case& c : cases) {
    const std::string which = std::string(c.model) + " " + c.version;
    std::filesystem::remove_all(dir_.File("journal"));
    std::filesystem::remove_all(dir_.File("history"));
    sim::InstrumentState state = MakeInstrument(c.model)->State();
    state.version = c.version;
    Connect(std::make_unique<Instrument>(state, FaultSet{}, sim::WireTiming()));
    Request([&](UpdateRequest& request) {
      request.onlyModels = c.onlyModels;
      request.reloadSameVersion = c.reloadSameVersion;
    });
    view_.statuses.clear();
    view_.notices.clear();
    heard_.clear();
    EXPECT_EQ(updater_.StartUpdate(), c.result) << which;
    EXPECT_EQ(updater_.State().leftAlone, c.why) << which;
    if (c.result > 0) {
      EXPECT_EQ(view_.statuses.back().rfind(c.status, 0), 0u) << which;
      continue;
    }
    EXPECT_FALSE(Heard("boot ZUPH")) << which;
    EXPECT_EQ(instrument_->State().settings, state.settings) << which;
    EXPECT_EQ(instrument_->State().records, state.records) << which;
    EXPECT_EQ(instrument_->State().mode, SimMode::kApp) << which;
    EXPECT_FALSE(std::filesystem::exists(dir_.File("journal"))) << which;
    if (c.result < 0) continue;
    EXPECT_EQ(view_.statuses.back(), c.status) << which;
    EXPECT_TRUE(view_.notices.empty()) << which;
    // Who it is was read, for the record.
    EXPECT_EQ(session_.protocol.settings.serialNumber, state.settings.at("sn")) << which;
    EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << which;
  }
}

TEST_F(UpdateTest, BatteryBelowTenPercentStopsTheUpdate) {
  struct Case {
    int battery;
    int result;
  };
  for (const Case c : {Case{9, kBatteryLow}, Case{10, 1}}) {
    view_.notices.clear();
    Connect(MakeInstrument("Tz3k", {}, SimMode::kApp, sim::WireTiming(), c.battery));
    EXPECT_EQ(updater_.StartUpdate(), c.result) << c.battery;
    if (c.result < 0) {
      EXPECT_EQ(Titles(), std::vector<std::string>{"Batteries Too Low"});
      EXPECT_FALSE(Heard("boot ZUPH"));
    } else {
      EXPECT_TRUE(view_.notices.empty());
    }
  }
}

TEST_F(UpdateTest, SettingsThatCannotBeReadStopTheUpdateUnlessRepairing) {
  Connect(MakeInstrument("Tz3k", Faults({"settings-fail"})));
  const int r = updater_.StartUpdate();
  EXPECT_LT(r, 0);
  ExpectOnlyNotice("Settings Error",
                   "This Tz3k Firmware Updater could not retrieve the settings from your Tz3k.\n"
                   "Please try again or contact Halvern for help.");
  EXPECT_FALSE(Heard("boot ZUPH"));

  // Repairing: the user goes on without them, and nothing is restored.
  view_.notices.clear();
  Request([](UpdateRequest& request) { request.repMode = true; });
  view_.answerOk = true;
  EXPECT_EQ(updater_.StartUpdate(), 1) << LogText();
  ASSERT_EQ(view_.questions.size(), 1u);
  EXPECT_EQ(view_.questions[0].title, "Settings Retrieve Error");
  EXPECT_TRUE(view_.notices.empty());
  ExpectSettings({{"i", ""}, {"sn", ""}});
}

TEST_F(UpdateTest, RepairingCancelledAtTheSettingsQuestionStops) {
  Connect(MakeInstrument("Tz3k", Faults({"settings-fail"})));
  Request([](UpdateRequest& request) { request.repMode = true; });
  view_.answerOk = false;
  EXPECT_EQ(updater_.StartUpdate(), kCancelled);
  EXPECT_TRUE(view_.notices.empty());
  EXPECT_FALSE(Heard("boot ZUPH"));
}

TEST_F(UpdateTest, FactoryGivesANewInstrumentOnlyItsNewSerialNumber) {
  Connect(MakeInstrument("Tz3k", Faults({"uninitialized"})));
  FactoryWithNewSerial("TK-100200");
  view_.answerOk = true;
  EXPECT_EQ(updater_.StartUpdate(), 1) << LogText();
  EXPECT_EQ(view_.questions.size(), 1u);
  EXPECT_TRUE(view_.notices.empty());
  ExpectSettings({{"sn", "TK-100200"}, {"i", ""}, {"w", "60"}});
}

// Point 9: a new serial number the instrument refuses is no success; the
// settings file with the old one stays.
TEST_F(UpdateTest, ARefusedNewSerialNumberLeavesTheSettingsNotRestored) {
  Connect(MakeInstrument("Tz3k", Faults({"error=set -sn"})));
  FactoryWithNewSerial("TK-100200");
  EXPECT_EQ(updater_.StartUpdate(), 1) << LogText();
  EXPECT_TRUE(updater_.State().settingsIncomplete);
  EXPECT_EQ(Titles(), std::vector<std::string>{"Settings Error"});
  EXPECT_NE(testing::ReadFileBytes(SettingsFile()).find("sn=\"TK-040117\""), std::string::npos);
}

// A setting the instrument acknowledges but does not keep is found on reading
// back: the run succeeds with its settings not all restored, says which one,
// and keeps the settings file for another try.
TEST_F(UpdateTest, ASettingTheInstrumentDoesNotKeepIsListedAndItsFileKept) {
  Connect(MakeInstrument("Tz3k", Faults({"forget=set -w"})));
  EXPECT_EQ(updater_.StartUpdate(), 1) << LogText();
  EXPECT_TRUE(updater_.State().settingsIncomplete);
  ExpectOnlyNotice("Settings Not Restored",
                   "The Tz3k Firmware Updater restored the settings of your Tz3k, but reading "
                   "them back shows that it does not hold all of them:\n"
                   "  wake: restored \"900\", the instrument holds \"60\"\n\n"
                   "The settings file is kept. Please check these settings.");
  EXPECT_EQ(updater_.State().settingDifferences,
            (std::vector<SettingDifference>{{"wake", "900", "60"}}));
  EXPECT_NE(testing::ReadFileBytes(SettingsFile()).find("wake=\"900\""), std::string::npos);
}

TEST_F(UpdateTest, ANewSerialNumberIsForOneInstrumentOnly) {
  Connect(MakeInstrument("Tz3k", Faults({"uninitialized"})));
  Request([](UpdateRequest& request) {
    request.repMode = true;
    request.replaceSerial = true;
    request.newSerial = "TK-100200";
  });
  view_.answerOk = true;
  ASSERT_EQ(updater_.StartUpdate(), 1) << LogText();
  EXPECT_FALSE(updater_.Request().replaceSerial);
  EXPECT_EQ(updater_.Request().newSerial, "");
  EXPECT_TRUE(updater_.Request().repMode);  // the rest of the request stays

  // The next instrument, updated without asking again, keeps its own number.
  Connect(MakeInstrument("Tz3k"));
  ASSERT_EQ(updater_.StartUpdate(), 1) << LogText();
  ExpectSettings({{"sn", "TK-040117"}, {"i", "FIELD01"}});
}

TEST_F(UpdateTest, StoppedFromTheWindowTheUploadEndsAndTheNextRunGoesAgain) {
  Connect(MakeInstrument("Tz3k"));
  view_.onPump = [this] {
    if (updater_.State().progress > 30) updater_.Stop();
  };
  EXPECT_EQ(updater_.StartUpdate(), kCancelled);
  ExpectOnlyNotice("Firmware Upload Error",
                   "The Tz3k Firmware Updater encountered an error working with your Tz3k.\n\n"
                   "Please try again.\n\n[Error -40]");
  EXPECT_FALSE(updater_.State().updating);
  EXPECT_NE(instrument_->State().mode, SimMode::kApp);  // left in its bootloader

  // The journal knows whose instrument waits in its bootloader.
  view_.onPump = nullptr;
  view_.notices.clear();
  view_.answerOk = true;
  ExpectUpdatedTo("TZ3K 2.04");
  ASSERT_EQ(view_.questions.size(), 1u);
  EXPECT_NE(view_.questions[0].text.find("Tz3k \"FIELD01\", serial number TK-040117"),
            std::string::npos);
  ExpectSettings({{"i", "FIELD01"}, {"sn", "TK-040117"}, {"ports", "1 3 5 7 9"}});
}

// Ctrl-C: until the boot request the instrument runs its firmware and the
// update stops cleanly; from then on it goes on, and the user is told so once.
TEST_F(UpdateTest, QuittingCancelsUntilTheBootRequest) {
  // Ctrl-C reaches the update when the front end next pumps, as the
  // terminal's does: pressed as a step shows, it is heard at the step's
  // next pump. The loader's step waits a second with the port open before
  // the boot request: a press then still cancels.
  const struct {
    const char* pressedAt;
    int result;
    const char* title;
  } cases[] = {
      {"Saving settings for this Tz3k...", kCancelled, "Update Cancelled"},
      {"Starting the firmware loader...", kCancelled, "Update Cancelled"},
      {"Erasing firmware memory...", 1, "Don't Quit Now!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pressedAt);
    Connect(MakeInstrument("Tz3k"));
    heard_.clear();
    view_.notices.clear();
    bool pressed = false;
    view_.onStatus = [&](const std::string& status) {
      if (status == c.pressedAt) pressed = true;
    };
    view_.onPump = [&] {
      if (std::exchange(pressed, false)) updater_.Interrupt();
    };
    EXPECT_EQ(updater_.StartUpdate(), c.result) << LogText();
    EXPECT_EQ(Titles(), std::vector<std::string>{c.title});
    if (c.result != kCancelled) {
      EXPECT_EQ(instrument_->Firmware().identification, "TZ3K 2.04");
      continue;
    }
    EXPECT_FALSE(Heard("boot ZUPH"));
    EXPECT_EQ(instrument_->State().mode, SimMode::kApp);
    EXPECT_FALSE(updater_.State().pastNoReturn);
    // Nothing to finish: the entry it began is closed, the settings it saved kept.
    EXPECT_TRUE(UpdateJournal(dir_.Path().string()).OpenEntries().empty());
    EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
  }
}

TEST_F(UpdateTest, AFileThatIsNoFirmwareLeavesTheImageAsItWas) {
  const std::string path = dir_.File("Tz30-1-14.txt");
  testing::WriteFileBytes(path, "@1100\r\n01 02\r\n@FFE0\r\nzz\r\nq\r\n");
  const std::string image(host_.image.get(), host_.imageLength);
  const std::vector<uint32_t> vectors(std::begin(host_.vectors), std::end(host_.vectors));

  const std::optional<Message> error = updater_.LoadFirmwareFile(path);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->title, "File Error");
  EXPECT_EQ(error->text,
            "The file \"Tz30-1-14.txt\" is not a valid firmware file.\n"
            "Please choose a new firmware file to open.");
  EXPECT_EQ(std::string(host_.image.get(), host_.imageLength), image);
  EXPECT_EQ(std::vector<uint32_t>(std::begin(host_.vectors), std::end(host_.vectors)), vectors);
  EXPECT_EQ(updater_.State().targetModelName, "Tz3k");

  // A folder is said to be one.
  const std::optional<Message> folder = updater_.LoadFirmwareFile(dir_.Path().string());
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(folder->text, "\"" + dir_.Path().string() +
                              "\" is a folder, not a firmware file.\n"
                              "Please choose a firmware file to open.");

  Connect(MakeInstrument("Tz3k"));
  ExpectUpdatedTo("TZ3K 2.04");
}

TEST_F(UpdateTest, TheDataEraseWarningIsForUpdatesThatAreNoRepairs) {
  const std::optional<Message> warning = updater_.DataEraseWarning();
  ASSERT_TRUE(warning.has_value());
  EXPECT_EQ(warning->title, "Data Erase Warning");
  EXPECT_EQ(warning->kind, NoticeKind::kWarning);
  EXPECT_NE(warning->text.find("stored in your Tz3k."), std::string::npos);

  Request([](UpdateRequest& request) { request.repMode = true; });
  EXPECT_FALSE(updater_.DataEraseWarning().has_value());
  Request([](UpdateRequest& request) {
    request.repMode = false;
    request.factoryMode = true;
  });
  EXPECT_FALSE(updater_.DataEraseWarning().has_value());
}

TEST_F(UpdateTest, NewFirmwareThatNeverAnswersEndsAfterThreeReconnects) {
  // After the restart the bootloader waits again instead.
  Connect(MakeInstrument("Tz3k", Faults({"no-start"})));
  EXPECT_EQ(updater_.StartUpdate(), kBootloaderWaiting);
  ExpectOnlyNotice("Connection Error",
                   "The Tz3k Firmware Updater encountered an error working with your Tz3k.\n\n"
                   "Please try again.\n\n[Error -81]");
  // Exactly three connects after the restart, each a second after the one before gave up.
  std::vector<uint32_t> opened;
  std::vector<uint32_t> closed;
  bool restarted = false;
  for (const std::string& e : events_) {
    if (e.find("restarting into") != std::string::npos) restarted = true;
    if (!restarted) continue;
    if (e.find("port opened") != std::string::npos) opened.push_back(std::stoul(e));
    if (e.find("port closed") != std::string::npos) closed.push_back(std::stoul(e));
  }
  ASSERT_EQ(opened.size(), 3u);
  ASSERT_EQ(closed.size(), 4u);  // the bootloader's port, then each attempt's
  for (size_t i = 1; i < opened.size(); ++i)
    EXPECT_EQ(opened[i] - closed[i], 1000u) << i;
  // The settings file stays for the next try.
  EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
}

}  // namespace
}  // namespace vorobsl

namespace vorobsl {
namespace {

// What must be right before anything is sent: a failure leaves the instrument
// as it was, with one message saying what is wrong.
TEST_F(UpdateTest, PreflightFailuresTouchNothing) {
  struct Case {
    const char* name;
    const char* newSerial;            // null: none asked for
    TestImage::Section extraSection;  // of a firmware file, when no serial number is asked for
    const char* title;
    const char* says;
    const char* extraLines = "";  // ... and these lines before its end
  };
  const Case cases[] = {
      // The serial numbers first: a request holds one for one run only.
      {"a serial number the instrument refuses",
       "TK-\xC3\xA9",
       {},
       "Serial Number Error",
       "printable ASCII"},
      {"a serial number too long", "0123456789ABCDEF", {}, "Serial Number Error", "1 to 15"},
      {"a firmware section below the flash",
       nullptr,
       {0x0800, 16},
       "Firmware File Error",
       "its section from 0x0800 to 0x080F lies below the flash"},
      {"a firmware section into the loader",
       nullptr,
       {0xF9F0, 0x20},
       "Firmware File Error",
       "runs into the firmware loader's own memory"},
      {"data over the reset vector",
       nullptr,
       {},
       "Firmware File Error",
       "its reset vector points at 0x3412, where the firmware holds no code",
       "@FFFF\n12 34\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.newSerial != nullptr) {
      Request([&](UpdateRequest& request) {
        request.replaceSerial = true;
        request.newSerial = c.newSerial;
      });
    } else {
      TestImage image = MakeTestImage("TZ3K 2.05", 0xC000, 0x800);
      if (c.extraSection.length != 0) image.sections.push_back(c.extraSection);
      const std::string path = dir_.File("Tz3k-2-05.txt");
      std::string text = sim::testing::TiTxtOf(image);
      text.insert(text.rfind('q'), c.extraLines);
      testing::WriteFileBytes(path, text);
      ASSERT_EQ(updater_.LoadFirmwareFile(path), std::nullopt);
    }
    view_.notices.clear();
    heard_.clear();
    Connect(MakeInstrument("Tz3k"));
    EXPECT_EQ(updater_.StartUpdate(), kOutOfRange);
    ASSERT_EQ(Titles(), std::vector<std::string>{c.title});
    EXPECT_NE(view_.notices[0].text.find(c.says), std::string::npos) << view_.notices[0].text;
    EXPECT_NE(view_.notices[0].text.find("Nothing was changed in your Tz3k."), std::string::npos);
    EXPECT_TRUE(heard_.empty());
    EXPECT_EQ(instrument_->State().settings.at("sn"), "TK-040117");
  }
}

// A data folder that cannot hold the settings stops the update before the
// instrument is asked anything, also when repairing.
TEST_F(UpdateTest, ADataFolderThatCannotBeWrittenTouchesNothing) {
  const std::string notAFolder = dir_.File("plain-file");
  testing::WriteFileBytes(notAFolder, "x");
  EngineSession session(notAFolder, false);
  RecordingView view;
  Updater updater(session, view);
  UpdateRequest request = updater_.Request();
  request.repMode = true;
  updater.SetRequest(request);
  view.answerOk = true;
  Connect(MakeInstrument("Tz3k"));
  EXPECT_EQ(updater.StartUpdate(), kSettingsFileDenied);
  ASSERT_EQ(view.notices.size(), 1u);
  EXPECT_EQ(view.notices[0].title, "Data Folder Error");
  EXPECT_NE(view.notices[0].text.find("\"" + notAFolder + "\": Not a directory."),
            std::string::npos)
      << view.notices[0].text;
  EXPECT_TRUE(heard_.empty());
}

// The data folder becomes unwritable once the firmware is being replaced:
// the update must go on, but it is no plain success.
TEST_F(UpdateTest, ADataFolderLostMidUpdateIsNoPlainSuccess) {
  bool readOnly = false;
  view_.onStatus = [&](const std::string& status) {
    if (status == "Erasing firmware memory...") readOnly = true;
  };
  diskWatch_ = [&](const DiskChange&) { return !readOnly; };
  Connect(MakeInstrument("Tz3k"));
  const int r = updater_.StartUpdate();
  diskWatch_ = nullptr;
  EXPECT_EQ(r, 1) << LogText();
  EXPECT_TRUE(updater_.State().recordsIncomplete);
  EXPECT_EQ(Titles(), std::vector<std::string>{"Data Folder Error"});
  EXPECT_NE(view_.notices[0].text.find("updated your Tz3k, but could not record it"),
            std::string::npos);
  EXPECT_NE(view_.statuses.back().find("but the data folder could not record it."),
            std::string::npos)
      << view_.statuses.back();
  ExpectSettings({{"i", "FIELD01"}, {"sn", "TK-040117"}});
}

// A disk is its session's: what watches one session's files sees nothing of
// another session's update, which a watch on every file of the program would.
TEST_F(UpdateTest, AnotherSessionsUpdateTakesNoStepOnThisSessionsDisk) {
  std::vector<std::string> seen;
  diskWatch_ = [&](const DiskChange& change) {
    seen.push_back(change.path);
    return false;
  };
  Connect(MakeInstrument("Tz3k"));
  EngineSession other(dir_.File("other"), false, kBuiltinFirmware,
                      EngineSeams(&clock_, [this] { return line_->MakeDevice(); }));
  RecordingView view;
  view.answerOk = true;
  Updater updater(other, view);
  updater.SetRequest(updater_.Request());
  EXPECT_EQ(updater.StartUpdate(), 1) << testing::ReadFileBytes(other.log.Path());
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("other/journal")));
  EXPECT_EQ(seen, std::vector<std::string>{});
}

// Point 5: settings read but not written to disk: even a repair stops, for
// going on would lose them.
TEST_F(UpdateTest, SettingsThatCannotBeWrittenStopEvenARepair) {
  std::filesystem::create_directory(SettingsFile());  // a folder where the file goes
  Connect(MakeInstrument("Tz3k"));
  Request([](UpdateRequest& request) { request.repMode = true; });
  view_.answerOk = true;
  EXPECT_EQ(updater_.StartUpdate(), kSettingsFileDenied);
  EXPECT_TRUE(view_.questions.empty());
  ASSERT_EQ(Titles(), std::vector<std::string>{"Settings Error"});
  EXPECT_NE(view_.notices[0].text.find("read the settings of your Tz3k but could not save them "
                                       "to\n\"" +
                                       SettingsFile() + "\": "),
            std::string::npos)
      << view_.notices[0].text;
  EXPECT_FALSE(Heard("boot ZUPH"));
}

// Recovery from a settings file that cannot be used is said to be so before
// anything is erased: the user chooses the firmware alone, or to stop; the
// file stays as it was.
TEST_F(JournalTest, AnUnusableSettingsFileIsSaidBeforeAnythingIsErased) {
  const struct {
    const char* name;
    std::string file;
    int result;
    const char* title;  // the one message, or none
    const char* says;   // ... what it or the question says
  } cases[] = {
      // Whose it is cannot be known: nothing is written to the instrument.
      {"another model's file",
       "***** Auto-Generated Settings File -- DO NOT EDIT *****\r\n\r\ntype=\"Tz30\"\r\n"
       "name=\"OTHER\"\r\n",
       kWrongModel, "Wrong Device", "the instrument is the Tz30 \"OTHER\""},
      {"no settings", "***** Auto-Generated Settings File -- DO NOT EDIT *****\r\n\r\n", 1, nullptr,
       "cannot be used: it holds no settings this updater knows"},
      {"empty", "", 1, nullptr, "cannot be used: it holds no settings"},
      {"serial too long",
       "***** Auto-Generated Settings File -- DO NOT EDIT *****\r\n\r\ntype=\"Tz3k\"\r\n"
       "sn=\"" +
           std::string(300, '7') + "\"\r\n",
       1, nullptr, "cannot be used: its serial number is not one the instrument can hold"},
      {"control character",
       "***** Auto-Generated Settings File -- DO NOT EDIT *****\r\n\r\ntype=\"Tz3k\"\r\n"
       "name=\"A\x01B\"\r\n",
       1, nullptr, "cannot be used: its value of \"name\" holds a control character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool loadFirmware : {false, true}) {
      view_.notices.clear();
      view_.questions.clear();
      view_.answerOk = loadFirmware;
      testing::WriteFileBytes(SettingsFile(), c.file);
      Connect(MakeInstrument("Tz3k", {}, SimMode::kActiveBootloader));
      const std::vector<uint8_t> before = Flash();
      const int r = updater_.StartUpdate();
      // Another model's file declined, the firmware alone is asked about next.
      ASSERT_EQ(view_.questions.size(), c.title != nullptr && !loadFirmware ? 2u : 1u);
      // Another model's file is refused once the user says it is this instrument's.
      if (c.title == nullptr || loadFirmware) {
        const std::string& told =
            c.title != nullptr ? view_.notices.at(0).text : view_.questions[0].text;
        EXPECT_NE(told.find(c.says), std::string::npos) << told;
      }
      if (loadFirmware) {
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(Titles(), c.title != nullptr ? std::vector<std::string>{c.title}
                                               : std::vector<std::string>{});
        EXPECT_FALSE(updater_.State().settingsIncomplete);
      } else {
        EXPECT_EQ(r, kCancelled);
        EXPECT_TRUE(view_.notices.empty());
      }
      if (c.result != 1 || !loadFirmware) {
        EXPECT_EQ(Flash(), before);
      }
      EXPECT_EQ(testing::ReadFileBytes(SettingsFile()), c.file);
    }
  }
}

}  // namespace
}  // namespace vorobsl

namespace vorobsl {
namespace {

// Interrupted updates, and the journal that knows whose instrument is waiting:
// each case is one a technician met, reproduced against the simulator.

// Point 1: a Tz30 cut off mid-upload is not given the built-in Tz3k firmware.
TEST_F(JournalTest, AnInstrumentOfAnotherModelInItsBootloaderIsRefusedUntouched) {
  LoadImage("Tz30-1-14.txt", "TZ30 1.14");
  Connect(MakeInstrument("Tz30", Faults({"drop=program"})));
  EXPECT_LT(updater_.StartUpdate(), 0);
  ASSERT_EQ(Open().size(), 1u);
  Heal();
  const std::vector<uint8_t> before = Flash();

  auto run = Next();
  EXPECT_EQ(run->updater.StartUpdate(), kWrongModel);
  ASSERT_EQ(run->view.notices.size(), 1u);
  EXPECT_EQ(run->view.notices[0].title, "Wrong Device");
  EXPECT_NE(run->view.notices[0].text.find("the instrument is the Tz30 \"TZ30LAB\", serial "
                                           "number T30-118842"),
            std::string::npos)
      << run->view.notices[0].text;
  EXPECT_EQ(Flash(), before);
  EXPECT_EQ(Open().size(), 1u);
}

// Point 2: two instruments cut off one after the other each get their own settings back.
TEST_F(JournalTest, TwoInterruptedInstrumentsAreNeverMixedUp) {
  Connect(MakeInstrument("Tz3k", Faults({"drop=program"})));
  EXPECT_LT(updater_.StartUpdate(), 0);
  Heal();
  std::unique_ptr<Instrument> first = std::move(instrument_);
  sim::InstrumentState other = MakeInstrument("Tz3k")->State();
  other.settings["i"] = "SECOND";
  other.settings["sn"] = "TK-2";
  Connect(
      std::make_unique<Instrument>(std::move(other), Faults({"drop=program"}), sim::WireTiming()));
  EXPECT_LT(updater_.StartUpdate(), 0);
  ASSERT_EQ(Open().size(), 2u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.File("history")),
                          std::filesystem::directory_iterator()),
            2);

  // The first one is back on the line. --yes does not guess between them.
  Connect(std::move(first));
  const std::vector<uint8_t> before = Flash();
  auto guess = Next([](UpdateRequest& r) {
    r.assumeYes = true;
    r.recoveryAdvice = "Name it thus.";
  });
  EXPECT_EQ(guess->updater.StartUpdate(), kCancelled);
  ASSERT_EQ(guess->view.notices.size(), 1u);
  EXPECT_EQ(guess->view.notices[0].title, "Recovery Error");
  EXPECT_NE(guess->view.notices[0].text.find("does not guess which instrument this is. Name it "
                                             "thus."),
            std::string::npos);
  EXPECT_EQ(Flash(), before);

  auto chosen = Next([](UpdateRequest& r) {
    r.assumeYes = true;
    r.recoverSerial = "TK-040117";
  });
  EXPECT_EQ(chosen->updater.StartUpdate(), 1) << LogText();
  EXPECT_FALSE(chosen->updater.State().settingsIncomplete);
  ExpectSettings({{"i", "FIELD01"}, {"sn", "TK-040117"}});
  ASSERT_EQ(Open().size(), 1u);
  EXPECT_EQ(Open()[0].serial, "TK-2");
}

// An update running beside this one in the same program, of an instrument
// holding the same serial number, past its restart: its entry is its own, so
// this update neither closes it as an earlier one of its instrument nor
// restores the settings it saved.
TEST_F(JournalTest, TheEntryOfAnUpdateRunningBesideIsNeverTaken) {
  Connect(MakeInstrument("Tz3k"));
  const std::string othersSettings = dir_.File("others.settings.txt");
  testing::WriteFileBytes(othersSettings, "type=\"Tz3k\"\nname=\"OTHER\"\nsn=\"TK-040117\"\n");
  UpdateJournal beside(dir_.Path().string());
  JournalEntry running;
  running.modelIndex = kModelTz3k;
  running.model = "Tz3k";
  running.serial = "TK-040117";
  running.port = "/dev/ttyUSB9";
  running.settingsFile = othersSettings;
  running.savedAt = clock_.CalendarTime();
  running.phases = {{"settings saved", running.savedAt}, {kPhaseRestarted, running.savedAt}};
  ASSERT_EQ(beside.Begin(&running), 1);

  ExpectUpdatedTo("TZ3K 2.04");
  ExpectSettings({{"i", "FIELD01"}});
  beside.LetGo(running);
  const std::vector<JournalEntry> open = Open();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].id, running.id);
  EXPECT_EQ(open[0].phases.size(), 2u);
}

// Point 4: cut off after the restart (here: new firmware failing its
// self-check), the instrument runs with factory settings; the rerun offers
// its saved settings instead of failing for want of a name.
TEST_F(JournalTest, AnInstrumentRunningNewFirmwareWithFactorySettingsGetsItsOwnBack) {
  Connect(MakeInstrument("Tz3k", Faults({"error=post"})));
  EXPECT_LT(updater_.StartUpdate(), 0);
  EXPECT_EQ(Setting("sn"), "");
  Heal();
  std::unique_ptr<Instrument> interrupted = std::move(instrument_);
  const auto repairWithYes = [](UpdateRequest& r) {
    r.repMode = true;
    r.assumeYes = true;
  };

  // A new instrument with its older factory firmware is not taken for it.
  Connect(MakeInstrument("Tz3k", Faults({"uninitialized"})));
  auto fresh = Next(repairWithYes);
  EXPECT_EQ(fresh->updater.StartUpdate(), 1) << LogText();
  ASSERT_EQ(fresh->view.questions.size(), 1u);
  EXPECT_EQ(fresh->view.questions[0].title, "Settings Retrieve Error");
  ExpectSettings({{"i", ""}, {"sn", ""}});
  EXPECT_EQ(Open().size(), 1u);

  // The fresh one's update used the port since: answering for the user, the
  // update will not take the port's word for it, and says how to choose.
  Connect(std::move(interrupted));
  auto unsure = Next(repairWithYes);
  EXPECT_EQ(unsure->updater.StartUpdate(), kCancelled) << LogText();
  ASSERT_EQ(unsure->view.notices.size(), 1u);
  EXPECT_EQ(unsure->view.notices[0].title, "Recovery Error");
  EXPECT_NE(unsure->view.notices[0].text.find("runs new firmware with its settings at their "
                                              "defaults"),
            std::string::npos);
  EXPECT_NE(unsure->view.notices[0].text.find("another update used the port since"),
            std::string::npos)
      << unsure->view.notices[0].text;
  ExpectSettings({{"i", ""}, {"sn", ""}});

  auto run = Next([&](UpdateRequest& r) {
    repairWithYes(r);
    r.recoverSerial = "TK-040117";
  });
  EXPECT_EQ(run->updater.StartUpdate(), 1) << LogText();
  EXPECT_TRUE(run->view.questions.empty());
  EXPECT_TRUE(run->view.notices.empty());
  ExpectSettings({{"i", "FIELD01"}, {"sn", "TK-040117"}, {"ports", "1 3 5 7 9"}});
  EXPECT_TRUE(Open().empty());
}

// --yes gives an interrupted update's settings only to the instrument it can
// be sure of: the one on that update's port. Another of the model, on the same
// new firmware with its settings at their defaults, keeps its own identity.
TEST_F(JournalTest, YesNeverGivesOneInstrumentsIdentityToAnother) {
  Connect(MakeInstrument("Tz3k", Faults({"error=post"})));  // cut off after its restart
  EXPECT_LT(updater_.StartUpdate(), 0);
  Heal();
  std::unique_ptr<Instrument> interrupted = std::move(instrument_);

  Connect(std::make_unique<Instrument>(interrupted->State(), FaultSet{}, sim::WireTiming()),
          "simport2");
  const std::vector<uint8_t> before = Flash();
  auto other = Next([](UpdateRequest& r) {
    r.assumeYes = true;
    r.commPortName = "simport2";
    r.portText = "simport2";
  });
  EXPECT_EQ(other->updater.StartUpdate(), kCancelled);
  ASSERT_EQ(other->view.notices.size(), 1u);
  EXPECT_EQ(other->view.notices[0].title, "Recovery Error");
  EXPECT_NE(other->view.notices[0].text.find("No unfinished update was recorded on Comm Port "
                                             "\"simport2\""),
            std::string::npos)
      << other->view.notices[0].text;
  EXPECT_EQ(Flash(), before);
  EXPECT_EQ(Setting("sn"), "");
  EXPECT_EQ(Open().size(), 1u);

  // Back on its own port it is finished with its own settings, without a word.
  Connect(std::move(interrupted));
  auto own = Next([](UpdateRequest& r) { r.assumeYes = true; });
  EXPECT_EQ(own->updater.StartUpdate(), 1) << LogText();
  EXPECT_TRUE(own->view.notices.empty());
  ExpectSettings({{"i", "FIELD01"}, {"sn", "TK-040117"}});
  EXPECT_TRUE(Open().empty());
}

// An entry written by an earlier version names its settings relative to the
// folder that program was started in: the copy in history/ is found wherever
// the next run starts.
TEST_F(JournalTest, AnEntryNamingItsSettingsRelativelyIsFinishedFromHistory) {
  Connect(MakeInstrument("Tz3k", Faults({"drop=program"})));
  EXPECT_LT(updater_.StartUpdate(), 0);
  Heal();
  ASSERT_EQ(Open().size(), 1u);
  const std::string path = dir_.File("journal/" + Open()[0].id + ".json");
  nlohmann::json entry = nlohmann::json::parse(testing::ReadFileBytes(path));
  const std::filesystem::path absolute = entry["settingsFile"].get<std::string>();
  ASSERT_TRUE(absolute.is_absolute()) << absolute;
  entry["settingsFile"] = "elsewhere/history/" + absolute.filename().string();
  testing::WriteFileBytes(path, entry.dump());

  auto run = Next([](UpdateRequest& r) { r.assumeYes = true; });
  EXPECT_EQ(run->updater.StartUpdate(), 1) << LogText();
  EXPECT_TRUE(run->view.notices.empty());
  ExpectSettings({{"i", "FIELD01"}, {"sn", "TK-040117"}, {"ports", "1 3 5 7 9"}});
  EXPECT_TRUE(Open().empty());
}

// A journal file that cannot be read is passed over with a line in the log:
// it stops no update in the folder.
TEST_F(JournalTest, ADamagedEntryStopsNoUpdate) {
  std::filesystem::create_directories(dir_.File("journal"));
  testing::WriteFileBytes(dir_.File("journal/Tz30-x.json"),
                          R"({"model": null, "serial": ["x"], "open": true})");
  Connect(MakeInstrument("Tz3k", {}, SimMode::kActiveBootloader));
  auto run = Next([](UpdateRequest& r) { r.assumeYes = true; });
  EXPECT_EQ(run->updater.StartUpdate(), kCancelled);  // nothing known of it: --yes does not guess
  EXPECT_EQ(run->view.notices.size(), 1u);
  EXPECT_NE(testing::ReadFileBytes(run->session.log.Path()).find("Skipped journal entry"),
            std::string::npos);
  Connect(MakeInstrument("Tz3k"));
  auto healthy = Next();
  EXPECT_EQ(healthy->updater.StartUpdate(), 1);
}

// A finished repair leaves nothing another instrument could be given: a
// factory-fresh Tz3k waiting in its bootloader, unknown to the journal, is not
// offered the settings (and serial number) of the one repaired before it.
TEST_F(JournalTest, ARepairedUpdateLeavesNoSettingsForTheNextInstrument) {
  Connect(MakeInstrument("Tz3k", Faults({"drop=program"})));
  EXPECT_LT(updater_.StartUpdate(), 0);
  Heal();
  const auto withYes = [](UpdateRequest& r) { r.assumeYes = true; };
  ASSERT_EQ(Next(withYes)->updater.StartUpdate(), 1) << LogText();
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));

  Connect(MakeInstrument("Tz3k", Faults({"uninitialized"}), SimMode::kBootloader));
  auto next = Next(withYes);
  EXPECT_EQ(next->updater.StartUpdate(), kCancelled);
  ASSERT_EQ(next->view.notices.size(), 1u);
  EXPECT_EQ(next->view.notices[0].title, "Recovery Error");
  EXPECT_TRUE(next->view.questions.empty());
}

}  // namespace
}  // namespace vorobsl
