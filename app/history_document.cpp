/*
 * Presents the journal's entries for vorobsl history. Each entry is reduced to its outcome,
 * versions, error code and times, and the same values feed both the JSON document and the CSV
 * rows. Texts from instruments pass through ShownText before they appear, and versions or errors
 * of 0 become null in JSON and empty cells in CSV.
 */
#include "app/history_document.h"

#include "app/csv_text.h"
#include "app/json_report.h"
#include "app/messages.h"
#include "app/shown_text.h"
#include "app/update_history.h"
#include "app/update_outcome.h"

namespace vorobsl {

namespace {

// The version it ended on: entries of earlier versions say so only by finishing.
uint32_t VersionAfter(const JournalEntry& e) {
  if (e.versionAfter != 0) return e.versionAfter;
  // Example: an old entry with versionAfter 0 that ended kUpdated reports its imageVersion; one
  // that failed reports 0, which becomes an empty cell.
  return OutcomeOf(e) == Outcome::kUpdated ? e.imageVersion : 0;
}

std::string VersionCell(uint32_t version) {
  return version != 0 ? VersionText(version) : "";
}

// The code a failed update stopped with; 0 for none.
int ErrorOf(const JournalEntry& e) {
  // An error stored on an entry that did not fail is not shown.
  return OutcomeOf(e) == Outcome::kFailed ? e.error : 0;
}

nlohmann::json HistoryEntryJson(const JournalEntry& e) {
  const int error = ErrorOf(e);
  return {{"time", IsoUtcText(StartOf(e))},
          {"port", ShownText(e.port)},
          {"model", ShownText(e.model)},
          {"serial", ShownOrNull(e.serial)},
          {"name", ShownOrNull(e.name)},
          {"versionBefore", VersionJson(e.firmwareVersion)},
          {"versionAfter", VersionJson(VersionAfter(e))},
          {"outcome", OutcomeWord(OutcomeOf(e))},
          {"errorCode", error != 0 ? nlohmann::json(error) : nlohmann::json(nullptr)},
          {"seconds", SecondsOf(e)},
          {"journal", e.id}};
}

}  // namespace

HistoryLine HistoryLineOf(const JournalEntry& e) {
  const int error = ErrorOf(e);
  return {IsoUtcText(StartOf(e)),
          ShownText(e.port),
          ShownText(e.model),
          ShownText(e.serial),
          ShownText(e.name),
          VersionCell(e.firmwareVersion),
          VersionCell(VersionAfter(e)),
          std::to_string(SecondsOf(e)),
          OutcomeWord(OutcomeOf(e)),
          error != 0 ? std::to_string(error) : ""};
}

nlohmann::json HistoryJson(const std::string& folder, const std::vector<JournalEntry>& entries,
                           const std::vector<std::string>& unreadable) {
  nlohmann::json updates = nlohmann::json::array();
  for (const JournalEntry& e : entries)
    updates.push_back(HistoryEntryJson(e));
  // The exit status is 0 even when some journal files were unreadable: they are listed instead of
  // failing the command.
  return {{"command", "history"},
          {"dataFolder", folder},
          {"updates", updates},
          {"unreadableJournal", unreadable},
          {"exitStatus", 0}};
}

std::string HistoryCsv(const std::vector<JournalEntry>& entries) {
  std::string text = CsvRow({"time", "port", "model", "serial", "name", "versionBefore",
                             "versionAfter", "seconds", "outcome", "errorCode"});
  for (const JournalEntry& e : entries) {
    const HistoryLine l = HistoryLineOf(e);
    // Each cell passes through CsvRow, so a name such as =X is written with a leading apostrophe.
    text += CsvRow({l.time, l.port, l.model, l.serial, l.name, l.versionBefore, l.versionAfter,
                    l.seconds, l.outcome, l.errorCode});
  }
  return text;
}

}  // namespace vorobsl
