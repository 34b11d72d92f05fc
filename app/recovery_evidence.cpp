/*
 * Gathers the evidence recovery decisions use from the journal and the data folder: each open
 * entry becomes a candidate with its settings path, port identity and settings problem, and the
 * runs on one port are listed by id and start.
 */
#include "app/recovery_evidence.h"

#include <filesystem>
#include <system_error>

#include "app/settings_history.h"
#include "app/update_history.h"
#include "serial/port_device.h"

namespace vorobsl {

std::string SettingsPathOf(const JournalEntry& entry, const std::string& dataFolder) {
  namespace fs = std::filesystem;
  std::error_code error;
  // The recorded name is kept when empty, absolute or found from the current folder; otherwise
  // "old/a.settings.txt" becomes <dataFolder>/history/a.settings.txt, and an error from exists
  // counts as not found.
  if (entry.settingsFile.empty() || fs::path(entry.settingsFile).is_absolute() ||
      fs::exists(entry.settingsFile, error)) {
    return entry.settingsFile;
  }
  return (fs::path(dataFolder) / "history" / fs::path(entry.settingsFile).filename()).string();
}

std::vector<RecoveryCandidate> OpenEntryCandidates(const UpdateJournal& journal,
                                                   const std::string& dataFolder,
                                                   std::vector<std::string>* unreadable) {
  std::vector<RecoveryCandidate> known;
  for (const JournalEntry& e : journal.OpenEntries(unreadable)) {
    RecoveryCandidate c{{e.modelIndex, e.model, e.name, e.serial, e.savedAt},
                        SettingsPathOf(e, dataFolder),
                        e,
                        SystemPortIdentity(e.port),
                        ""};
    // An entry that saved no settings keeps an empty problem.
    if (!c.file.empty()) c.problem = SettingsFileProblem(c.file, e.modelIndex);
    known.push_back(std::move(c));
  }
  return known;
}

std::vector<PortRun> RunsOnPort(const UpdateJournal& journal, const std::string& port) {
  std::vector<PortRun> runs;
  for (const JournalEntry& e : journal.Entries()) {
    if (SystemPortIdentity(e.port) == port) {
      runs.push_back({e.id, StartOf(e)});
    }
  }
  return runs;
}

}  // namespace vorobsl
