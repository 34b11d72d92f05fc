// The troubleshooting rows that no run of the program against the simulator
// can make happen (tests/cli/troubleshooting_test.py makes the others), made
// here in virtual time: each ends with a code of its row, the row's exit
// status and one message that is the row's.
#include "app/troubleshooting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/messages.h"
#include "app/update_json.h"
#include "host/disk_steps.h"
#include "tests/app/update_fixture.h"
#include "tests/support/fake_port.h"

namespace vorobsl {
namespace {

const TroubleRow& Row(const std::string& id) {
  for (const TroubleRow& row : TroubleshootingRows()) {
    if (row.id == id) return row;
  }
  ADD_FAILURE() << "no row " << id;
  static const TroubleRow none{};
  return none;
}

// The row's text, each "…" standing for any words, is the message's as the
// table shows it; the table names the built-in image's model.
bool Says(const TroubleRow& row, const Message& message, const std::string& model = "Tz3k") {
  const Message shown = ShownAsInTable(message);
  std::string expected = row.shown.text;
  if (const size_t at = expected.find("your Tz3k"); at != std::string::npos) {
    expected.replace(at, 9, "your " + model);
  }
  if (shown.title != row.shown.title) return false;
  const std::string any = "…";
  size_t from = 0;
  size_t part = 0;
  for (bool first = true;; first = false) {
    const size_t next = expected.find(any, part);
    const std::string piece = expected.substr(part, next - part);
    const size_t at =
        first ? (shown.text.compare(0, piece.size(), piece) == 0 ? 0 : std::string::npos)
              : shown.text.find(piece, from);
    if (at == std::string::npos) return false;
    from = at + piece.size();
    if (next == std::string::npos) return from == shown.text.size() || piece.empty();
    part = next + any.size();
  }
}

class TroubleshootingTest : public JournalTest {
 protected:
  // The run ended as the row says, with its one message.
  static void ExpectRow(const std::string& id, int r, const RecordingView& view,
                        const UpdateState& state, const std::string& model = "Tz3k") {
    const TroubleRow& row = Row(id);
    // An updated instrument whose settings did not all come back is named by
    // the restore's code, as the document's result and the last line name it.
    const int named = r > 0 && state.settingsIncomplete ? state.settingsError : r;
    if (row.codes.empty()) {
      EXPECT_EQ(named, 1) << id;
    } else {
      EXPECT_THAT(row.codes, ::testing::Contains(named)) << id;
    }
    EXPECT_EQ(UpdateExitStatus(r, state), row.exitStatus) << id;
    ASSERT_EQ(view.notices.size(), 1u) << id;
    EXPECT_TRUE(Says(row, view.notices[0], model))
        << id << ": " << view.notices[0].title << ": " << view.notices[0].text;
  }
  void ExpectRow(const std::string& id, int r, const std::string& model = "Tz3k") const {
    ExpectRow(id, r, view_, updater_.State(), model);
  }
};

TEST_F(TroubleshootingTest, APortTheSystemWillNotOpenSaysWhy) {
  const struct {
    const char* row;
    int open;
  } cases[] = {{"port-out-of-resources", kOutOfMemory}, {"server-keeps-line", kServerKeepsItsLine}};
  for (const auto& c : cases) {
    testing::FakeLine line(clock_);
    line.FailOpen(c.open);
    NextRun run(dir_.Path().string(), line.Seams());
    run.updater.SetRequest(updater_.Request());
    ExpectRow(c.row, run.updater.StartUpdate(), run.view, run.updater.State());
  }
}

TEST_F(TroubleshootingTest, AJournalThatCannotBeWrittenStopsBeforeTheFirmwareIsLeft) {
  diskWatch_ = [](const DiskChange& change) {
    return change.path.find("journal") == std::string::npos;
  };
  Connect(MakeInstrument("Tz3k"));
  const int r = updater_.StartUpdate();
  diskWatch_ = nullptr;
  ExpectRow("journal-unwritable", r);
  EXPECT_FALSE(Heard("boot ZUPH"));
}

// An update cut off in its upload is finished by the next run from the
// settings file it saved, which is gone, or a folder in its place, by the
// time of the restore.
TEST_F(TroubleshootingTest, ASettingsFileLostBeforeTheRestoreIsSaid) {
  const struct {
    const char* row;
    bool folderInItsPlace;
  } cases[] = {{"settings-file-missing", false}, {"settings-file-unreadable", true}};
  for (const auto& c : cases) {
    Connect(MakeInstrument("Tz3k", Faults({"cut=program"})));
    ASSERT_LT(updater_.StartUpdate(), 0);
    Heal();
    auto next = Next();
    next->view.notices.clear();
    next->view.onStatus = [&](const std::string& status) {
      if (status != "Restoring settings...") return;
      const std::string file = next->updater.State().settingsFileName;
      std::filesystem::remove(file);
      if (c.folderInItsPlace) std::filesystem::create_directory(file);
    };
    ExpectRow(c.row, next->updater.StartUpdate(), next->view, next->updater.State());
    std::filesystem::remove_all(next->updater.State().settingsFileName);
  }
}

// A Tz30's data is erased by its update: a broken chip, or the instrument
// gone by the time its identity is checked.
TEST_F(TroubleshootingTest, DataThatCannotBeErasedIsSaid) {
  const struct {
    const char* row;
    const char* fault;
  } cases[] = {{"data-flash", "dataflash"}, {"data-erase-failed", "cut=cmd:set -t "}};
  for (const auto& c : cases) {
    LoadImage("Tz30-1-14.txt", "TZ30 1.14");
    Connect(MakeInstrument("Tz30", Faults({c.fault})));
    view_.notices.clear();
    ExpectRow(c.row, updater_.StartUpdate(), "Tz30");
  }
}

// A Tz30 lost mid-restore: its data still to be erased, the run ends there
// with one message and the restore's code, its settings said not restored.
TEST_F(TroubleshootingTest, AnInstrumentLostMidRestoreIsOneFailure) {
  LoadImage("Tz30-1-14.txt", "TZ30 1.14");
  Connect(MakeInstrument("Tz30", Faults({"cut=restore"})));
  EXPECT_EQ(updater_.StartUpdate(), kNoAnswer);
  EXPECT_TRUE(updater_.State().settingsIncomplete);
  EXPECT_EQ(updater_.State().settingsError, kNoAnswer);
  ASSERT_EQ(Titles(), std::vector<std::string>{"Settings Error"});
  EXPECT_TRUE(Says(Row("restore-failed"), view_.notices[0], "Tz30")) << view_.notices[0].text;
  EXPECT_FALSE(Heard("yes"));
}

// Program faults and a program that cannot start: their messages as the table has them.
TEST(TroubleshootingRowsTest, ProgramFaultsAreSaidAsTheTableSays) {
  EXPECT_TRUE(Says(Row("program-fault"), ProgramFault("ttyUSB0", "std::bad_alloc")));
  EXPECT_TRUE(Says(Row("launch-error"), ConstructionError(WindowCaption(), kOutOfMemory)));
  EXPECT_TRUE(Says(Row("launch-error"), ConstructionError(WindowCaption(), kImageCorrupt)));
}

}  // namespace
}  // namespace vorobsl
