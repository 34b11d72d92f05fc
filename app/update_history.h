// What became of the updates the journal knows (`vorobsl history`), and the
// words for an instrument's outcome that the station's report shares with it.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "app/update_journal.h"

namespace vorobsl {

enum class Outcome {
  kUpdated,         // the new firmware runs, with its settings back
  kNotAllRestored,  // the new firmware runs, but not every setting came back
  kFailed,          // stopped with an error
  kUpToDate,        // left as it was: it ran the image's version already
  kLeftAlone,       // left as it was: a model not asked for
  kUnfinished,      // an open entry: an update cut off, or running now
  kSuperseded,      // a later update found it running and took its place
};

// "updated", "settings not restored", "failed", "up to date", "left alone",
// "unfinished", "superseded".
const char* OutcomeWord(Outcome outcome);

// How an outcome looks: its colour on a terminal and in the window.
enum class Tone {
  kWorking,  // not over yet
  kGood,     // updated
  kBad,      // failed: the one to look at
  kWarning,  // settings not restored
  kQuiet,    // left as it was
};
Tone ToneOf(Outcome outcome);

// An update as its journal entry ends now: the next run finishing an entry
// changes its outcome.
Outcome OutcomeOf(const JournalEntry& entry);
// When the update began (entries of earlier versions: when its settings were saved).
std::time_t StartOf(const JournalEntry& entry);
// From its start to the last phase it passed.
uint32_t SecondsOf(const JournalEntry& entry);

// The entries of the journal in dataFolder, newest first: of the instrument
// with this serial number only (empty: all), begun at since or later. Files
// that cannot be read are added to *unreadable.
std::vector<JournalEntry> UpdateHistory(const std::string& dataFolder, const std::string& serial,
                                        std::time_t since, std::vector<std::string>* unreadable);

// The moment a DATE names, in UTC as the journal's times are: "2026-12-13"
// (its first second) or "2026-12-13T08:30:00"; none when it is neither.
std::optional<std::time_t> ParseUtcDate(const std::string& text);

}  // namespace vorobsl
