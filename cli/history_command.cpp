#include "cli/history_command.h"

#include <string>
#include <vector>

#include "app/csv_text.h"
#include "app/json_report.h"
#include "app/messages.h"
#include "app/shown_text.h"
#include "app/update_history.h"
#include "cli/text_table.h"
#include "host/data_folder.h"

namespace vorobsl::cli {

namespace {

// The version it ended on: entries of earlier versions say so only by finishing.
uint32_t VersionAfter(const JournalEntry& e) {
  if (e.versionAfter != 0) return e.versionAfter;
  return OutcomeOf(e) == Outcome::kUpdated ? e.imageVersion : 0;
}

std::string VersionCell(uint32_t version) {
  return version != 0 ? VersionText(version) : "";
}

// The code a failed update stopped with; 0 for none.
int ErrorOf(const JournalEntry& e) {
  return OutcomeOf(e) == Outcome::kFailed ? e.error : 0;
}

nlohmann::json UpdateJson(const JournalEntry& e) {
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

Row UpdateRow(const JournalEntry& e) {
  const int error = ErrorOf(e);
  std::string outcome = OutcomeWord(OutcomeOf(e));
  if (error != 0) outcome += " (error " + std::to_string(error) + ")";
  return {IsoUtcText(StartOf(e)),
          Cell(ShownText(e.port)),
          Cell(ShownText(e.model)),
          Cell(ShownText(e.serial)),
          Cell(ShownText(e.name)),
          Cell(VersionCell(e.firmwareVersion)),
          Cell(VersionCell(VersionAfter(e))),
          std::to_string(SecondsOf(e)),
          outcome};
}

void PrintCsv(const std::vector<JournalEntry>& entries, std::ostream& out) {
  out << CsvRow({"time", "port", "model", "serial", "name", "versionBefore", "versionAfter",
                 "seconds", "outcome", "errorCode"});
  for (const JournalEntry& e : entries) {
    const int error = ErrorOf(e);
    out << CsvRow({IsoUtcText(StartOf(e)), ShownText(e.port), ShownText(e.model),
                   ShownText(e.serial), ShownText(e.name), VersionCell(e.firmwareVersion),
                   VersionCell(VersionAfter(e)), std::to_string(SecondsOf(e)),
                   OutcomeWord(OutcomeOf(e)), error != 0 ? std::to_string(error) : ""});
  }
}

}  // namespace

int RunHistory(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string folder = options.dataDir.empty() ? DataFolder() : options.dataDir;
  std::vector<std::string> unreadable;
  const std::vector<JournalEntry> entries =
      UpdateHistory(folder, options.serial, options.since, &unreadable);
  if (options.json) {
    nlohmann::json updates = nlohmann::json::array();
    for (const JournalEntry& e : entries)
      updates.push_back(UpdateJson(e));
    PrintJson({{"command", "history"},
               {"dataFolder", folder},
               {"updates", updates},
               {"unreadableJournal", unreadable},
               {"exitStatus", 0}},
              out);
    return 0;
  }
  for (const std::string& path : unreadable)
    err << "vorobsl: cannot read " << path << " (passed over)\n";
  if (options.csv) {
    PrintCsv(entries, out);
  } else if (entries.empty()) {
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
