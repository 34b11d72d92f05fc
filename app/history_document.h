// The updates the journal knows as `vorobsl history` gives them: one JSON
// document (docs/vorobsl.schema.json), comma-separated values, and the texts
// of one update that a table shows.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/update_journal.h"

namespace vorobsl {

// One update's fields as texts, empty for none; instruments' texts as shown
// (app/shown_text.h).
struct HistoryLine {
  std::string time;
  std::string port;
  std::string model;
  std::string serial;
  std::string name;
  std::string versionBefore;
  std::string versionAfter;
  std::string seconds;
  std::string outcome;    // its word (app/update_outcome.h)
  std::string errorCode;  // the code a failed update stopped with
};

HistoryLine HistoryLineOf(const JournalEntry& entry);

// The document of entries read from folder's journal; unreadable: the
// journal files passed over.
nlohmann::json HistoryJson(const std::string& folder, const std::vector<JournalEntry>& entries,
                           const std::vector<std::string>& unreadable);

// A header row, then a row an entry.
std::string HistoryCsv(const std::vector<JournalEntry>& entries);

}  // namespace vorobsl
