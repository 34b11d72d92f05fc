// Whose instrument is on the line, decided from evidence: an instrument never
// leaves with another's identity or settings, its own settings are never lost
// without a word, and what is missing after a restore is named. Each case is
// one a tester met against an instrument written apart from this project,
// reproduced here against the simulator.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/update_journal.h"
#include "sim/instrument_state.h"
#include "tests/app/update_fixture.h"

namespace vorobsl {
namespace {

namespace fs = std::filesystem;

// A factory-fresh instrument of model already on version: no name, no serial number.
std::unique_ptr<Instrument> FreshOn(const char* model, const char* version) {
  return std::make_unique<Instrument>(
      sim::MakeInstrumentState(*sim::FindSimModel(model), version, SimMode::kApp, true), FaultSet{},
      sim::WireTiming());
}

// Every file in history/ as text, one string.
std::string HistoryText(const fs::path& folder) {
  std::string all;
  std::error_code error;
  for (const fs::directory_entry& f : fs::directory_iterator(folder / "history", error))
    all += testing::ReadFileBytes(f.path().string());
  return all;
}

class IdentityTest : public JournalTest {
 protected:
  IdentityTest() {
    Request([](UpdateRequest& request) { request.assumeYes = true; });
  }

  // The run answering for the user stops, naming why, with nothing written.
  void ExpectNotCertain(const std::string& why) {
    auto run = Next();
    EXPECT_EQ(run->updater.StartUpdate(), kCancelled) << LogText();
    ASSERT_EQ(run->view.notices.size(), 1u);
    EXPECT_EQ(run->view.notices[0].title, "Recovery Error");
    EXPECT_NE(run->view.notices[0].text.find(why), std::string::npos) << run->view.notices[0].text;
  }

  // Named, the first instrument is finished with its own settings.
  void ExpectFinishedWhenNamed() {
    auto run = Next([](UpdateRequest& r) { r.recoverSerial = "TK-040117"; });
    EXPECT_EQ(run->updater.StartUpdate(), 1) << LogText();
    EXPECT_TRUE(run->view.notices.empty());
    ExpectSettings({{"i", "FIELD01"}, {"sn", "TK-040117"}, {"w", "900"}, {"ports", "1 3 5 7 9"}});
    EXPECT_TRUE(Open().empty());
  }
};

TEST_F(IdentityTest, AFactoryFreshInstrumentNeverTakesTheIdentityOfOneCutMidUpload) {
  Request([](UpdateRequest& request) { request.repMode = true; });
  Connect(MakeInstrument("Tz3k", Faults({"drop=program"})));
  EXPECT_EQ(updater_.StartUpdate(), kNoAnswer);
  Heal();
  std::unique_ptr<Instrument> cut = std::move(instrument_);

  // Its entry records the run stopped in the upload: the instrument is in its
  // bootloader, so one running the new firmware on that port is another.
  Connect(FreshOn("Tz3k", "2.04"));
  auto fresh = Next();
  EXPECT_EQ(fresh->updater.StartUpdate(), 1) << LogText();
  for (const Message& q : fresh->view.questions)
    EXPECT_NE(q.title, "Recover Settings") << q.text;
  ExpectSettings({{"i", ""}, {"sn", ""}});
  ASSERT_EQ(Open().size(), 1u);

  // The first, plugged back: the fresh one's update used the port since.
  Connect(std::move(cut));
  ExpectNotCertain("another update used the port since");
  ExpectFinishedWhenNamed();
}

TEST_F(IdentityTest, AnInstrumentWithoutSerialNumberKeepsItsOwnCalibration) {
  LoadImage("HM3-3-53.txt", "HM3 3.53");
  // Each run of the program opens the file again.
  const auto next = [&] {
    auto run = Next();
    EXPECT_EQ(run->updater.LoadFirmwareFile(dir_.File("HM3-3-53.txt")), std::nullopt);
    return run;
  };
  const auto another = [] {
    sim::InstrumentState state = sim::MakeInstrumentState(*sim::FindSimModel("Hygrometer Mk 3B"),
                                                          "3.53", SimMode::kApp, false);
    state.settings["adccal"] = "1.111 0.222";
    return std::make_unique<Instrument>(state, FaultSet{}, sim::WireTiming());
  };
  // Cut off in the upload: another Mk 3B on the port keeps its calibration.
  Connect(MakeInstrument("Hygrometer Mk 3B", Faults({"drop=program"})));
  EXPECT_EQ(updater_.StartUpdate(), kNoAnswer);
  Connect(another());
  {
    auto run = next();
    EXPECT_EQ(run->updater.StartUpdate(), 1) << LogText();
    EXPECT_EQ(Setting("adccal"), "1.111 0.222");
  }

  // Cut off after its restart, the same port and within minutes: the journal
  // takes the port's word (the risk docs/recovery.md states), but what the one on
  // the line held is kept in history before another's calibration goes in.
  Connect(MakeInstrument("Hygrometer Mk 3B", Faults({"error=post"})));
  auto first = next();
  EXPECT_LT(first->updater.StartUpdate(), 0);
  Connect(another());
  auto taken = next();
  EXPECT_EQ(taken->updater.StartUpdate(), 1) << LogText();
  EXPECT_EQ(Setting("adccal"), "0.998 0.020");
  EXPECT_NE(HistoryText(dir_.Path()).find("1.111 0.222"), std::string::npos);
}

TEST_F(IdentityTest, AnotherInstrumentAnsweringAfterTheRestartGetsNothing) {
  const struct {
    const char* fault;
    const char* says;
  } cases[] = {
      {"swap", "it runs 2.03, not the 2.04 just loaded"},
      {"swap=2.04", "its serial number is SWAP-2, yours is TK-040117"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    fs::remove_all(dir_.Path() / "journal");
    view_.notices.clear();
    heard_.clear();
    Connect(MakeInstrument("Tz3k", Faults({c.fault})));
    EXPECT_EQ(updater_.StartUpdate(), kAnotherInstrument) << LogText();
    ASSERT_EQ(Titles(), std::vector<std::string>{"Another Instrument"});
    EXPECT_NE(view_.notices[0].text.find(c.says), std::string::npos) << view_.notices[0].text;
    EXPECT_NE(view_.notices[0].text.find("answered on Comm Port \"simport USB Serial Port\""),
              std::string::npos);
    // Nothing of the first went to it, and the first's entry and settings stay.
    ExpectSettings({{"i", "SWAPPED"}, {"sn", "SWAP-2"}});
    EXPECT_FALSE(Heard("set -i FIELD01"));
    const std::vector<JournalEntry> open = Open();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_TRUE(open[0].Passed(kPhaseAnotherAnswered));
    EXPECT_TRUE(fs::exists(open[0].settingsFile));

    // The first, found running its new firmware with factory settings: the
    // port changed hands, so only its name settles it.
    Connect(FreshOn("Tz3k", "2.04"));
    ExpectNotCertain("another instrument answered there since");
    ExpectFinishedWhenNamed();
  }
}

// A settings file the user names goes to an instrument that says who it is
// only when it is that instrument's.
TEST_F(IdentityTest, ANamedSettingsFileGoesOnlyToItsOwnInstrument) {
  const std::string file = dir_.File("named.settings.txt");
  const auto named = [&](const char* serial) {
    testing::WriteFileBytes(file, std::string("***** Auto-Generated Settings File -- DO NOT EDIT "
                                              "*****\r\n\r\ntype=\"Tz3k\"\r\nname=\"NAMED\"\r\n"
                                              "sn=\"") +
                                      serial + "\"\r\nwake=\"300\"\r\n");
    Request([&](UpdateRequest& r) { r.settingsFile = file; });
    view_.notices.clear();
    Connect(MakeInstrument("Tz3k"));
  };
  named("TK-999");
  EXPECT_EQ(updater_.StartUpdate(), kNotUnderstood);
  ASSERT_EQ(Titles(), std::vector<std::string>{"Settings Error"});
  EXPECT_NE(view_.notices[0].text.find("this Tz3k has serial number TK-040117"), std::string::npos)
      << view_.notices[0].text;
  EXPECT_EQ(instrument_->Firmware().identification, "TZ3K 2.03");

  named("TK-040117");
  EXPECT_EQ(updater_.StartUpdate(), 1) << LogText();
  ExpectSettings({{"i", "NAMED"}, {"w", "300"}});
}

TEST_F(IdentityTest, ASettingTheInstrumentWillNotGiveIsNeverDroppedWithoutAWord) {
  const struct {
    const char* name;
    bool yes;
    bool allow;
    bool answer;
    int result;
    const char* asked;  // the question's title, or none
    const char* told;   // the message's title, or none
  } cases[] = {
      {"answering for the user", true, false, true, kPartlyDone, nullptr, "Settings Error"},
      {"asked, Cancel", false, false, false, kCancelled, "Settings Error", nullptr},
      {"asked, OK", false, false, true, 1, "Settings Error", nullptr},
      {"--allow-partial-settings", true, true, true, 1, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view_.notices.clear();
    view_.questions.clear();
    heard_.clear();
    Request([&](UpdateRequest& r) {
      r.assumeYes = c.yes;
      r.allowPartialSettings = c.allow;
    });
    view_.answerOk = c.answer;
    Connect(MakeInstrument("Tz3k", Faults({"error=get -padc"})));
    EXPECT_EQ(updater_.StartUpdate(), c.result) << LogText();
    const Message* said = c.asked != nullptr  ? &view_.questions.at(0)
                          : c.told != nullptr ? &view_.notices.at(0)
                                              : nullptr;
    EXPECT_EQ(view_.questions.size(), c.asked != nullptr ? 1u : 0u);
    EXPECT_EQ(view_.notices.size(), c.told != nullptr ? 1u : 0u);
    if (said != nullptr) {
      EXPECT_EQ(said->title, "Settings Error");
      EXPECT_NE(said->text.find("could not retrieve these settings from your Tz3k: padc."),
                std::string::npos)
          << said->text;
    }
    // Stopped, nothing was changed; gone on, every other setting came back.
    EXPECT_EQ(instrument_->Firmware().identification, c.result == 1 ? "TZ3K 2.04" : "TZ3K 2.03");
    ExpectSettings({{"i", "FIELD01"}, {"w", "900"}, {"padc", c.result == 1 ? "60" : "50"}});
    // The build number is not among the Tz3k's capabilities: never asked, never missed.
    EXPECT_FALSE(Heard("get -build"));
  }
}

TEST_F(IdentityTest, SettingsNotAllRestoredAreEachNamed) {
  const struct {
    const char* fault;
    const char* line;  // one of the settings listed
  } cases[] = {
      {"error=set -w", "wake: restored \"900\", the instrument holds \"60\""},
      {"cut=restore", "sn: \"TK-040117\" could not be read back"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    view_.notices.clear();
    Connect(MakeInstrument("Tz3k", Faults({c.fault})));
    EXPECT_EQ(updater_.StartUpdate(), 1) << LogText();
    EXPECT_TRUE(updater_.State().settingsIncomplete);
    ASSERT_EQ(Titles(), std::vector<std::string>{"Settings Error"});
    EXPECT_NE(view_.notices[0].text.find("Not restored (the settings file is kept):"),
              std::string::npos)
        << view_.notices[0].text;
    EXPECT_NE(view_.notices[0].text.find(c.line), std::string::npos) << view_.notices[0].text;
    EXPECT_FALSE(updater_.State().settingDifferences.empty());
  }
}

}  // namespace
}  // namespace vorobsl
