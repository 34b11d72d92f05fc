// One vocabulary of outcomes: decided from a journal entry (the history) and
// from a port's update as it ends (the station's report, the summary of
// several ports), and the words files and scripts read back.
#include "app/update_outcome.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/result_codes.h"

namespace vorobsl {
namespace {

JournalEntry Entry(bool open, std::vector<std::string> phases, int error = 0) {
  JournalEntry e;
  e.open = open;
  e.error = error;
  std::time_t at = 1000;
  for (std::string& phase : phases)
    e.phases.emplace_back(std::move(phase), at += 10);
  return e;
}

TEST(UpdateOutcomeTest, AnEntrysOutcomeIsWhereItsUpdateEnded) {
  struct Case {
    JournalEntry entry;
    Outcome outcome;
  };
  const Case cases[] = {
      {Entry(false, {"settings saved", "loader started", "firmware checked", "finished"}),
       Outcome::kUpdated},
      {Entry(false, {"settings saved", "cancelled"}, kCancelled), Outcome::kFailed},
      {Entry(false, {"settings saved", "superseded"}), Outcome::kSuperseded},
      {Entry(true, {"settings saved", "restarted", "settings not all restored"}),
       Outcome::kNotAllRestored},
      {Entry(true, {"settings saved", "firmware checked", "not all recorded"}), Outcome::kUpdated},
      {Entry(true, {"settings saved", "erased", "stopped with error -21"}, kNoAnswer),
       Outcome::kFailed},
      // Cut off (or running now): nothing says how it ended.
      {Entry(true, {"settings saved", "erased"}), Outcome::kUnfinished},
      // Finished by a later run after it had stopped.
      {Entry(false, {"settings saved", "stopped with error -21", "recovery started", "finished"}),
       Outcome::kUpdated},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OutcomeOf(c.entry), c.outcome) << c.entry.phases.back().first;
  }
}

TEST(UpdateOutcomeTest, APortsUpdateEndsAsItsResultAndStateSay) {
  struct Case {
    const char* what;
    std::optional<int> result;
    LeftAlone leftAlone;
    bool settingsIncomplete;
    int exitStatus;
    Outcome outcome;
  };
  const Case cases[] = {
      {"updated", 1, LeftAlone::kNo, false, 0, Outcome::kUpdated},
      // The journal could not record it: the firmware is in all the same.
      {"not all recorded", 1, LeftAlone::kNo, false, kSettingsNotRestored, Outcome::kUpdated},
      {"settings not all back", 1, LeftAlone::kNo, true, kSettingsNotRestored,
       Outcome::kNotAllRestored},
      {"runs the image's version", 0, LeftAlone::kUpToDate, false, 0, Outcome::kUpToDate},
      {"a model not asked for", 0, LeftAlone::kModelNotAsked, false, 0, Outcome::kLeftAlone},
      {"stopped", kNoAnswer, LeftAlone::kNo, false, 1, Outcome::kFailed},
      // A failure after the restore is a failure, whatever became of the settings.
      {"stopped after the restore", kNoAnswer, LeftAlone::kNo, true, 1, Outcome::kFailed},
      // The firmware file was refused, or the engine could not be built.
      {"not started", std::nullopt, LeftAlone::kNo, false, 1, Outcome::kFailed},
  };
  for (const Case& c : cases) {
    PortUpdateResult update;
    update.result = c.result;
    update.state.leftAlone = c.leftAlone;
    update.state.settingsIncomplete = c.settingsIncomplete;
    update.exitStatus = c.exitStatus;
    EXPECT_EQ(OutcomeOf(update), c.outcome) << c.what;
  }
}

// The report's lines and the history's documents store these words.
TEST(UpdateOutcomeTest, EachOutcomeKeepsItsStoredWord) {
  const std::pair<Outcome, const char*> words[] = {
      {Outcome::kUpdated, "updated"},       {Outcome::kNotAllRestored, "settings not restored"},
      {Outcome::kFailed, "failed"},         {Outcome::kUpToDate, "up to date"},
      {Outcome::kLeftAlone, "left alone"},  {Outcome::kUnfinished, "unfinished"},
      {Outcome::kSuperseded, "superseded"},
  };
  for (const auto& [outcome, word] : words)
    EXPECT_STREQ(OutcomeWord(outcome), word);
}

}  // namespace
}  // namespace vorobsl
