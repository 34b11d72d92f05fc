// Whose settings an instrument that cannot say who it is gets back: one
// waiting in its bootloader, or one running new firmware without its identity
// (an update cut off after the flash was written). A pure decision from the
// open journal entries, the request and what the instrument said; asking the
// user, the messages and the files are the updater's (update_recovery.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/settings_history.h"
#include "app/update_journal.h"

namespace vorobsl {

// One instrument whose settings might be given back.
struct RecoveryCandidate {
  SettingsFileInfo who;
  std::string file;  // its settings; empty when its update saved none
  // Its unfinished update; none for a file the user named or one an earlier
  // version of the updater left.
  std::optional<JournalEntry> entry;
  std::string port;  // the entry's port as SystemPortIdentity names it
  // Why file cannot be given back (missing, unreadable, another model, values
  // the instrument would not take); empty when it can.
  std::string problem;
};

struct RecoveryQuery {
  // kModelUnknown: found in its bootloader. Otherwise the model found running
  // firmware version without an identity of its own.
  int model = 0;
  uint32_t version = 0;
  std::string port;  // where it was found, as SystemPortIdentity names it
  bool assumeYes = false;
  std::string recoverSerial;   // the user named the unfinished update of this serial number
  bool settingsNamed = false;  // the user named a settings file: known holds it alone
};

enum class RecoveryOutcome {
  kNone,   // nothing to give back
  kOffer,  // ask about each candidate in turn
  kTake,   // certain: the one candidate, without asking
  // Answering for the user (--yes), the update does not guess:
  kStopAmbiguous,  // more than one candidate on this port
  kStopNotHere,    // candidates, but none recorded on this port
  kStopNoRecord,   // in its bootloader, and no record of any instrument
  kStopNoSerial,   // the serial number the user named has no unfinished update
};

struct RecoveryVerdict {
  RecoveryOutcome outcome = RecoveryOutcome::kNone;
  // What to offer (this port's first), the one to take, or those that made it stop.
  std::vector<RecoveryCandidate> candidates;
};

// Whether the entry's instrument may have been restarted into the firmware
// its update wrote: the flash was erased, and the phases after it may have
// been cut off.
bool MayHaveLeftItsBootloader(const JournalEntry& entry);

// known: every open entry, the file the user named, or the one an earlier
// version left (each with its problem looked up). An instrument in its
// bootloader may be any of them; one running firmware is only another's when
// that update wrote its model and version: a new instrument must never get
// another's identity. With assumeYes a candidate is taken only when certain:
// named by the user, or the only one recorded on this port.
RecoveryVerdict DecideRecovery(const RecoveryQuery& query,
                               const std::vector<RecoveryCandidate>& known);

}  // namespace vorobsl
