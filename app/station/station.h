// The production station: instruments plugged in one after another, each
// identified and updated on a thread of its own as its port appears (as the
// update of several ports runs them), while others keep arriving; a line per
// instrument and outcome appended to the report as each ends.
//
// A port is served once each time it appears: its instrument updated, it
// waits to be unplugged. An instrument unplugged mid-update ends "failed",
// and plugged back (in its bootloader, on the same port link) is finished from
// its journal entry by the next update, as `vorobsl update` would.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/message.h"
#include "app/port_update.h"
#include "app/station/port_watch.h"
#include "app/station/station_report.h"
#include "app/update_history.h"
#include "app/update_request.h"
#include "app/update_thread.h"
#include "serial/port_source.h"

namespace vorobsl {

// The station's name in its window and its warnings.
inline constexpr char kStationCaption[] = "VoroBSL Production Station";

// How many instruments are updated at once unless told otherwise: each is a
// thread with its port open; later ones wait their turn.
inline constexpr int kDefaultAtOnce = 16;

struct StationSetup {
  std::string dataDir;
  bool verbose = false;
  std::string firmware;   // a TI-TXT file in place of the built-in image; empty for none
  UpdateRequest request;  // what every update asks; the station names the port
  // Shown once before the station started: every update's record lists it.
  std::optional<Message> eraseWarning;
  std::string reportFile;       // JSON Lines appended as instruments end; empty for none
  int exitAfter = 0;            // the station ends once this many have ended; 0: at Stop()
  int atOnce = kDefaultAtOnce;  // at most this many updates run at once
};

// What the station's updates send, for the front end to show before it starts.
struct StationImage {
  std::string title;  // "Tz3k 2.04"
  std::string model;  // "Tz3k"
  uint32_t version = 0;
  std::optional<SignatureCheck> signature;  // the firmware file's; nothing for the built-in image
  // Shown once before the station starts: these updates erase the instruments' data.
  std::optional<Message> eraseWarning;
};

// The image of setup (the built-in one, or its firmware file): nothing when
// the updates can send it, else the "File Error" to show.
std::optional<Message> PrepareStationImage(const StationSetup& setup, StationImage* image);

// Whether the report file can be added to (made when missing): 1, or the
// negated system error (a missing folder, a folder, a read-only disk).
// Checked before the station watches, as an update checks its data folder.
int CheckReportFile(const std::string& path);

// What the station shows. Arrived and Gone come from the thread running the
// station, the rest from each port's own; a port's calls come in order.
class StationView {
 public:
  virtual ~StationView() = default;
  // An instrument on port is about to be updated: where its update shows.
  // The line lives as long as the view.
  virtual PortLine& Arrived(const WatchedPort& port) = 0;
  // It waits for its turn: the station runs as many updates as it may.
  virtual void Waiting(const std::string& port, int atOnce) = 0;
  // Its turn is over (and its report line written).
  virtual void Ended(const StationRecord& record) = 0;
  // The port went away, unplugged during its update (which the station has
  // stopped) or after.
  virtual void Gone(const std::string& port) = 0;
  // The line of port's instrument could not be added to the report at path
  // (r: the negated system error): the station stops.
  virtual void ReportFailed(const std::string& port, const std::string& path, int r) = 0;
};

class Station {
 public:
  // None of the references is owned; all outlive the station.
  Station(StationSetup setup, PortWatch& watch, PortSource& ports, StationView& view,
          PortUpdateRunner run = RunPortUpdate);
  ~Station();
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  // Watches and updates until exitAfter instruments have ended, or Stop() (or
  // Ctrl-C); then no update starts, and those running are waited for.
  void Run();
  // From any thread: no update starts any more, and those running stop as
  // Ctrl-C stops them: those that have left their firmware finish.
  void Stop();
  // How many instruments have ended so far.
  int Ended() const;
  // A report line could not be written: the station stopped for it.
  bool ReportFailed() const;

 private:
  // The update running on port stops as Stop() stops it, and the others go
  // on; nothing when none runs there.
  void StopUpdate(const std::string& port);
  struct Slot {
    std::string device;
    uint32_t departures = 0;
    bool present = false;
    uint64_t appearance = 0;  // counts the times the port appeared
    uint64_t served = 0;      // the appearance last updated
    uint64_t shown = 0;       // the appearance last shown (waiting or updated)
    uint64_t queuedAt = 0;    // when that appearance was seen: turns go in this order
    PortLine* line = nullptr;
    std::unique_ptr<ReportingThread> thread;  // made for the first update
    bool running = false;
  };

  bool Closing() const;  // with lock_ held
  // Runs task on the station's thread: what a port's update posts as it ends.
  void Post(std::function<void()> task);
  void RunPosted();
  void Look(const std::vector<WatchedPort>& ports);
  void StartWaiting();
  void Serve(WatchedPort port, std::string adapterSerial, PortLine* line,
             const std::atomic<bool>* stop);
  // On the station's thread, once port's update has posted its end.
  void Finished(const std::string& port);
  std::string AdapterSerial(const WatchedPort& port);

  const StationSetup setup_;
  PortWatch& watch_;
  PortSource& ports_;
  StationView& view_;
  const PortUpdateRunner run_;
  SideBySide shared_;
  std::map<std::string, Slot> slots_;  // by port name; the station's thread alone
  mutable std::mutex lock_;
  std::deque<std::function<void()>> posted_;  // to run on the station's thread
  // The stop of each port's update running now.
  std::map<std::string, std::shared_ptr<std::atomic<bool>>> stops_;
  int ended_ = 0;
  bool reportFailed_ = false;
  int running_ = 0;        // the station's thread alone
  uint64_t arrivals_ = 0;  // the station's thread alone
};

}  // namespace vorobsl
