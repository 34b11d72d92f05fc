/*
 * Lists the journal's updates for the history command. UpdateHistory reads the folder's entries,
 * filtered by serial and start time, and collects the paths it could not read. The result is
 * printed as one JSON document, as CSV, as a message when nothing matched, or as a table with a
 * heading row and one row per entry.
 */
#include "cli/history_command.h"

#include <string>
#include <vector>

#include "app/history_document.h"
#include "app/json_report.h"
#include "app/update_history.h"
#include "cli/text_table.h"
#include "host/data_folder.h"

namespace vorobsl::cli {

namespace {

Row UpdateRow(const JournalEntry& e) {
  const HistoryLine l = HistoryLineOf(e);
  const std::string outcome =
      l.errorCode.empty() ? l.outcome : l.outcome + " (error " + l.errorCode + ")";
  return {l.time,       Cell(l.port),          Cell(l.model),        Cell(l.serial),
          Cell(l.name), Cell(l.versionBefore), Cell(l.versionAfter), l.seconds,
          outcome};
}

}  // namespace

int RunHistory(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string folder = options.dataDir.empty() ? DataFolder() : options.dataDir;
  std::vector<std::string> unreadable;
  const std::vector<JournalEntry> entries =
      UpdateHistory(folder, options.serial, options.since, &unreadable);
  // Under --json the unreadable paths go into the document, so nothing is written to err.
  if (options.json) {
    PrintJson(HistoryJson(folder, entries, unreadable), out);
    return 0;
  }
  for (const std::string& path : unreadable)
    err << "vorobsl: cannot read " << path << " (passed over)\n";
  if (options.csv) {
    out << HistoryCsv(entries);
  } else if (entries.empty()) {
    // The message says "is recorded" only when no filter was given, and "matches" when --serial or
    // --since narrowed the list.
    out << (options.serial.empty() && options.since == 0 ? "No update is recorded in "
                                                         : "No recorded update matches in ")
        << folder << "\n";
  } else {
    std::vector<Row> rows = {
        {"TIME", "PORT", "MODEL", "SERIAL", "NAME", "BEFORE", "AFTER", "SECONDS", "OUTCOME"}};
    for (const JournalEntry& e : entries)
      rows.push_back(UpdateRow(e));
    PrintTable(rows, out);
  }
  return 0;
}

}  // namespace vorobsl::cli
