// What the journal tells of the updates it knows: when each began and how
// long it took, newest first; and whole updates in virtual time leaving
// entries that say so.
#include "app/update_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/update_outcome.h"
#include "tests/app/update_fixture.h"
#include "tests/support/temp_dir.h"

namespace vorobsl {
namespace {

TEST(UpdateHistoryTest, DatesAreReadInUtc) {
  struct Case {
    const char* text;
    std::optional<std::time_t> at;
  };
  const Case cases[] = {
      {"2026-12-13", 1797120000},
      {"2026-12-13T08:30:05", 1797120000 + 8 * 3600 + 30 * 60 + 5},
      {"1970-01-01", 0},
      {"2028-02-29", 1835395200},
      {"2027-02-29", std::nullopt},
      {"2026-13-01", std::nullopt},
      {"2026-12-13T24:00:00", std::nullopt},
      {"2026-12-13 08:30:05", std::nullopt},
      {"2026-1-3", std::nullopt},
      {"2026-12-13T08:30", std::nullopt},
      {"yesterday", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseUtcDate(c.text), c.at) << c.text;
  }
}

TEST(UpdateHistoryTest, NewestFirstOfOneSerialNumberSinceADate) {
  testing::TempDir dir;
  UpdateJournal journal(dir.Path().string());
  const auto add = [&](const std::string& serial, std::time_t started, std::time_t saved) {
    JournalEntry e;
    e.modelIndex = kModelTz3k;
    e.model = "Tz3k";
    e.serial = serial;
    e.startedAt = started;
    e.savedAt = saved;
    e.phases.emplace_back("settings saved", saved);
    ASSERT_EQ(journal.Begin(&e), 1);
    ASSERT_EQ(journal.Close(&e, "finished", saved + 30), 1);
    journal.LetGo(e);
  };
  add("A", 2000, 2005);
  add("B", 3000, 3004);
  add("A", 4000, 4010);
  add("A", 0, 1000);  // written by an earlier version: when it was saved stands in

  std::vector<std::string> unreadable;
  std::vector<std::time_t> starts;
  std::vector<uint32_t> seconds;
  for (const JournalEntry& e : UpdateHistory(dir.Path().string(), "", 0, &unreadable)) {
    starts.push_back(StartOf(e));
    seconds.push_back(SecondsOf(e));
  }
  EXPECT_EQ(starts, (std::vector<std::time_t>{4000, 3000, 2000, 1000}));
  EXPECT_EQ(seconds, (std::vector<uint32_t>{40, 34, 35, 30}));
  starts.clear();
  for (const JournalEntry& e : UpdateHistory(dir.Path().string(), "A", 2000, &unreadable))
    starts.push_back(StartOf(e));
  EXPECT_EQ(starts, (std::vector<std::time_t>{4000, 2000}));
  EXPECT_TRUE(unreadable.empty());
}

// The entries whole updates leave: when each began, the version it ended on,
// and the code a run stopped with, until the next run finished it.
TEST_F(JournalTest, EntriesTellHowTheirUpdatesWent) {
  const auto only = [this] {
    const std::vector<JournalEntry> all = UpdateHistory(dir_.Path().string(), "", 0, nullptr);
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? JournalEntry{} : all.front();
  };
  const std::time_t began = clock_.CalendarTime();
  Connect(MakeInstrument("Tz3k", Faults({"drop=program"})));
  EXPECT_LT(updater_.StartUpdate(), 0);
  JournalEntry e = only();
  EXPECT_EQ(OutcomeOf(e), Outcome::kFailed);
  EXPECT_EQ(e.error, kNoAnswer);
  EXPECT_EQ(e.startedAt, began);
  EXPECT_LE(e.startedAt, e.savedAt);
  EXPECT_EQ(e.firmwareVersion, 203u);
  EXPECT_EQ(e.versionAfter, 0u);

  Heal();
  ASSERT_EQ(Next([](UpdateRequest& r) { r.assumeYes = true; })->updater.StartUpdate(), 1);
  e = only();
  EXPECT_EQ(OutcomeOf(e), Outcome::kUpdated);
  EXPECT_EQ(e.error, 0);
  EXPECT_EQ(e.startedAt, began);  // one update, begun by the first run
  EXPECT_EQ(e.versionAfter, 204u);
  EXPECT_EQ(SecondsOf(e), static_cast<uint32_t>(clock_.CalendarTime() - began));
}

}  // namespace
}  // namespace vorobsl
