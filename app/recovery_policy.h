// Whose settings an instrument that cannot say who it is gets back: one
// waiting in its bootloader, or one running new firmware without its identity
// (an update cut off after the flash was written). A pure decision from the
// open journal entries, the request and what the instrument said; asking the
// user, the messages and the files are the updater's (update_recovery.cpp).
//
// It decides from evidence only: what each entry's own record says of where
// its instrument was left, and whether the port it was recorded on may have
// changed hands since. What it cannot settle it asks, or, answering for the
// user, stops and names the option that chooses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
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

// A run the journal recorded on the query's port: the later ones tell that
// the port was used since an entry's own run.
struct PortRun {
  std::string id;  // its entry
  std::time_t startedAt = 0;
};

// How long after an entry's last record its port is still taken to hold the
// same instrument: a port left longer may have changed hands unseen.
inline constexpr std::time_t kPortHeldSeconds = 30 * 60;

struct RecoveryQuery {
  // kModelUnknown: found in its bootloader. Otherwise the model found running
  // firmware version without an identity of its own.
  int modelIndex = 0;
  uint32_t version = 0;
  std::string port;  // where it was found, as SystemPortIdentity names it
  bool assumeYes = false;
  std::string recoverSerial;   // the user named the unfinished update of this serial number
  bool settingsNamed = false;  // the user named a settings file: known holds it alone
  std::time_t now = 0;
  std::vector<PortRun> portRuns;  // every run recorded on port, open or closed
  // The caller saw the port go and come back (the station: a plug taken out).
  bool portSeenUnplugged = false;
};

enum class RecoveryOutcome {
  kNone,   // nothing to give back
  kOffer,  // ask about each candidate in turn
  kTake,   // certain: the one candidate, without asking
  // Answering for the user (--yes), the update does not guess:
  kStopAmbiguous,   // more than one candidate on this port
  kStopNotHere,     // candidates, but none recorded on this port
  kStopNoRecord,    // in its bootloader, and no record of any instrument
  kStopNoSerial,    // the serial number the user named has no unfinished update
  kStopNotCertain,  // this port's one candidate, but the port may have changed hands
};

struct RecoveryVerdict {
  RecoveryOutcome outcome = RecoveryOutcome::kNone;
  // What to offer (this port's first), the one to take, or those that made it stop.
  std::vector<RecoveryCandidate> candidates;
};

// Whether the entry's instrument may run the firmware its update wrote: the
// record shows the restart, or ends (the program cut off) where the vectors
// were being written. A run recorded as stopped before its restart left the
// instrument in its bootloader; one cut off before the upload was done too.
bool MayRunItsNewFirmware(const JournalEntry& entry);

// Why the entry's port may have changed hands since its run, in words that
// follow "this may be another instrument: " (the caller saw it unplugged,
// another instrument answered there, a later run used it, or it was left
// longer than kPortHeldSeconds); empty when it cannot have.
std::string PortChangedHands(const JournalEntry& entry, const RecoveryQuery& query);

// Puts the candidates of open entries recorded on port (as SystemPortIdentity
// names it) first, each part in its order: that is where the instrument was
// when its update stopped. Returns how many are.
size_t ThisPortFirst(const std::string& port, std::vector<RecoveryCandidate>* candidates);

// known: every open entry, the file the user named, or the one an earlier
// version left (each with its problem looked up). An instrument in its
// bootloader may be any of them; one running firmware is only another's when
// that update wrote its model and version and may have restarted it: a new
// instrument must never get another's identity. With assumeYes a candidate is
// taken only when certain: named by the user, or the only one recorded on
// this port while the port cannot have changed hands.
RecoveryVerdict DecideRecovery(const RecoveryQuery& query,
                               const std::vector<RecoveryCandidate>& known);

}  // namespace vorobsl
