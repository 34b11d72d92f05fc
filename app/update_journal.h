// The update journal: what the updater knows about each instrument it has
// started to reprogram, kept in the data folder so that an instrument found
// in its bootloader (which cannot say who it is) can be matched with its own
// settings.
//
// Each entry is a file of its own, journal/<model>-<serial>-<UTC>.json, so
// entries for different instruments and ports never collide. An entry is
// written before the bootloader starts and rewritten (write, fsync, rename)
// at every phase the update passes; success closes it. An open entry is an
// update that did not finish.
//
// While an update runs its entry is its own: updates side by side in one
// program never close, resume or offer another's entry, whatever serial
// number their instruments give.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/disk_steps.h"

namespace vorobsl {

// The phases that tell where an update left its instrument.
inline constexpr const char* kPhaseLoaderStarted = "loader started";  // in its bootloader
inline constexpr const char* kPhaseErased = "erased";                 // its old firmware is gone
inline constexpr const char* kPhaseProgrammed = "programmed";         // the vectors are sent next
inline constexpr const char* kPhaseRestarted = "restarted";           // runs the new firmware
// Followed by the code: the run ended there, the instrument as the phase before left it.
inline constexpr const char* kPhaseStopped = "stopped with error ";
// After the restart another instrument answered on the port: the port changed hands.
inline constexpr const char* kPhaseAnotherAnswered = "another instrument answered";

struct JournalEntry {
  std::string id;  // the file's name without ".json"
  int modelIndex = 0;
  std::string model;   // "Tz3k"
  std::string serial;  // empty when the instrument holds none
  std::string name;    // a logger's name; empty for other kinds
  uint32_t firmwareVersion = 0;
  std::string imageTitle;  // "Tz3k 2.04"
  int imageModel = 0;
  uint32_t imageVersion = 0;
  std::string port;
  std::string settingsFile;  // the settings saved for it (history/); empty when none
  std::time_t savedAt = 0;
  // When the update began, before it connected; 0 in entries of earlier versions.
  std::time_t startedAt = 0;
  uint32_t versionAfter = 0;  // what the instrument gave after its restart; 0 until then
  int error = 0;              // the code the last run on it stopped with; 0 when none did
  std::vector<std::pair<std::string, std::time_t>> phases;  // in the order passed
  bool open = true;

  bool Passed(const std::string& phase) const;
};

class UpdateJournal {
 public:
  // Entries are written on disk: an update's is its context's; one that
  // only reads may leave it to the system's.
  explicit UpdateJournal(const std::string& dataFolder, Disk disk = Disk());

  // Makes entry's id from its model, serial and savedAt, the first such name
  // no other entry has (claimed on disk in one step, so two programs never
  // share one), writes it and takes it for the caller's update. 1, or the
  // negated system error.
  int Begin(JournalEntry* entry);
  // Takes an entry read from the journal for the caller's update: false when
  // an update running in this program has it.
  bool Take(const JournalEntry& entry);
  // The update that took entry is over; the entry may stay open for a later one.
  void LetGo(const JournalEntry& entry);
  // Records a phase passed at now and writes the entry again.
  int Pass(JournalEntry* entry, const std::string& phase, std::time_t now);
  // Records the last phase and closes the entry.
  int Close(JournalEntry* entry, const std::string& phase, std::time_t now);

  // The entries still open and taken by no running update, oldest first.
  // Files that cannot be read (damaged, or written by something else) are
  // skipped, their paths added to *unreadable when given: one bad file must
  // not stop the updates of every instrument.
  std::vector<JournalEntry> OpenEntries(std::vector<std::string>* unreadable = nullptr) const;
  // Every entry, open or closed (running updates' too), in no order; files
  // that cannot be read as above.
  std::vector<JournalEntry> Entries(std::vector<std::string>* unreadable = nullptr) const;

 private:
  std::string PathOf(const std::string& id) const;
  int Write(const JournalEntry& entry) const;

  std::string folder_;
  Disk disk_;
};

// The entry a journal file's text holds: none when it is no JSON object,
// lacks its model or open flag, names no model of the table, or holds a field
// of another type than written.
std::optional<JournalEntry> ParseJournalEntry(const char* text, const std::string& id);

// "2026-12-13 03:30:00 UTC".
std::string UtcText(std::time_t when);
// "2026-12-13T03:30:00Z": a time for documents (ISO 8601).
std::string IsoUtcText(std::time_t when);
// "20261213T033000Z": a time for file names.
std::string UtcStamp(std::time_t when);
// A name safe in a file name: characters other than letters, digits, '-',
// '_' and '.' become '_'; empty gives "none".
std::string FileNamePart(const std::string& text);

}  // namespace vorobsl
