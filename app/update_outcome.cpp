/*
 * Decides one Outcome for an update, either from a journal entry's open flag, last phase and
 * stored error, or from a port update's result and state, and gives each outcome its stored word
 * and its colour.
 */
#include "app/update_outcome.h"

#include <string>

namespace vorobsl {

const char* OutcomeWord(Outcome outcome) {
  // In the order of Outcome.
  static const char* const kWords[] = {
      "updated",   "settings not restored", "failed", "up to date", "left alone", "unfinished",
      "superseded"};
  // Indexed by the enum's value, so each Outcome needs its word at the same position here.
  return kWords[static_cast<int>(outcome)];
}

Outcome OutcomeOf(const JournalEntry& entry) {
  const std::string last = entry.phases.empty() ? "" : entry.phases.back().first;
  if (!entry.open) {
    if (last == "finished") return Outcome::kUpdated;
    if (last == "superseded") return Outcome::kSuperseded;
    return Outcome::kFailed;  // cancelled before the instrument left its firmware
  }
  // Open: the firmware may be in, and the settings not all seen back.
  if (last == "settings not all restored") return Outcome::kNotAllRestored;
  if (last == "not all recorded") return Outcome::kUpdated;
  // Any other open entry with a negative stored error stopped with a code; otherwise it was cut
  // off or is running now.
  return entry.error < 0 ? Outcome::kFailed : Outcome::kUnfinished;
}

Outcome OutcomeOf(const PortUpdateResult& update) {
  if (!update.result || *update.result < 0) return Outcome::kFailed;
  // A result of 0 loaded nothing; leftAlone tells an up-to-date instrument from a model not asked
  // for.
  if (*update.result == 0) {
    return update.state.leftAlone == LeftAlone::kUpToDate ? Outcome::kUpToDate
                                                          : Outcome::kLeftAlone;
  }
  return update.state.settingsIncomplete ? Outcome::kNotAllRestored : Outcome::kUpdated;
}

Tone ToneOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::kUpdated:
      return Tone::kGood;
    case Outcome::kNotAllRestored:
      return Tone::kWarning;
    case Outcome::kFailed:
      return Tone::kBad;
    default:
      return Tone::kQuiet;
  }
}

}  // namespace vorobsl
