// What became of an instrument's update, in one vocabulary for every front
// end: decided from its journal entry (`vorobsl history`) or from the result
// of a port's update (the station's report, the summary of several ports),
// with its word and its colour.
#pragma once

#include "app/port_update.h"
#include "app/update_journal.h"

namespace vorobsl {

enum class Outcome {
  kUpdated,         // the new firmware runs, with its settings back
  kNotAllRestored,  // the new firmware runs, but not every setting came back
  kFailed,          // stopped with an error, or never started
  kUpToDate,        // left as it was: it ran the image's version already
  kLeftAlone,       // left as it was: a model not asked for
  kUnfinished,      // an open entry: an update cut off, or running now
  kSuperseded,      // a later update found it running and took its place
};

// "updated", "settings not restored", "failed", "up to date", "left alone",
// "unfinished", "superseded": the words the report's lines and the history's
// documents store, which files and scripts read back.
const char* OutcomeWord(Outcome outcome);

// An update as its journal entry ends now: the next run finishing an entry
// changes its outcome.
Outcome OutcomeOf(const JournalEntry& entry);
// A port's update as it just ended (never kUnfinished or kSuperseded).
Outcome OutcomeOf(const PortUpdateResult& update);

// How an outcome looks: its colour on a terminal and in the window.
enum class Tone {
  kWorking,  // not over yet
  kGood,     // updated
  kBad,      // failed: the one to look at
  kWarning,  // settings not restored
  kQuiet,    // left as it was
};
Tone ToneOf(Outcome outcome);

}  // namespace vorobsl
