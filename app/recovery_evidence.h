// What the data folder holds about the instruments a recovery may be about:
// the open journal entries as candidates, and every run recorded on a port.
// The updater and `info` both read it, so both reach DecideRecovery with the
// same evidence.
#pragma once

#include <string>
#include <vector>

#include "app/recovery_policy.h"
#include "app/update_journal.h"

namespace vorobsl {

// Where an entry's settings are: entries of earlier versions may name them
// relative to the folder that program was started in; the copy is in history/.
std::string SettingsPathOf(const JournalEntry& entry, const std::string& dataFolder);

// Each open entry as a candidate, with what is wrong with its settings;
// unreadable journal files are added to *unreadable.
std::vector<RecoveryCandidate> OpenEntryCandidates(const UpdateJournal& journal,
                                                   const std::string& dataFolder,
                                                   std::vector<std::string>* unreadable);

// Every run the journal recorded on port (as SystemPortIdentity names it), open or closed.
std::vector<PortRun> RunsOnPort(const UpdateJournal& journal, const std::string& port);

}  // namespace vorobsl
