// What an instrument's turn at the station says: its line in the report, its
// outcome and next step in words, and the day's count of instruments.
#pragma once

#include <ctime>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "app/port_update.h"
#include "app/station/port_watch.h"
#include "app/update_outcome.h"

namespace vorobsl {

// One instrument's turn on a port, as the report records it.
struct StationRecord {
  std::time_t startedAt = 0;
  WatchedPort port;
  std::string adapterSerial;  // the USB adapter's own serial number; empty where unknown
  Outcome outcome = Outcome::kFailed;
  PortUpdateResult update;
};

// The report's line for a record (the schema's stationReportLine).
nlohmann::json ReportLine(const StationRecord& record);
// What became of the instrument, in words, with what to do next where
// something is: "updated to 2.04 in 31 s", "failed (error -21, Firmware
// Upload Error): left in its bootloader; plug it back in to finish it".
std::string OutcomeText(const StationRecord& record);
// What to do about the outcome; empty when nothing is to be done.
std::string NextStep(const StationRecord& record);

// What a port shows while its instrument waits for its turn.
std::string WaitingText(int atOnce);
// "Report Error: cannot add to PATH: No space left on device" (r: the negated
// system error).
std::string ReportFailedText(const std::string& path, int r);

// "Tz3k TK-040117 FIELD01", without blanks for what is not known.
std::string InstrumentText(const InstrumentSeen& seen);

// The day's outcome per instrument. An instrument is known by its serial
// number, else by the port link it was plugged into; its last turn is what
// counts, so one that failed and was finished when plugged back counts once,
// as updated.
class InstrumentTally {
 public:
  void Add(const StationRecord& record);
  int Count(Outcome outcome) const;
  int Instruments() const { return static_cast<int>(last_.size()); }
  int Turns() const { return turns_; }
  // "3 instruments: 2 updated, 1 up to date (4 turns)"; "no instrument".
  std::string Summary() const;

 private:
  std::map<std::string, Outcome> last_;        // by instrument
  std::map<std::string, std::string> onLink_;  // the instrument last seen on a link
  int turns_ = 0;
};

}  // namespace vorobsl
