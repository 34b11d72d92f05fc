// The station's tests' stand-ins: a watch whose ports the test plugs and
// unplugs, and updates that end when the test says, recorded with what the
// station showed. Every wait is for an event, never for time.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/station/station.h"
#include "app/station/station_form.h"

namespace vorobsl::testing {

// Five adapters plugged in at once: more tiles than a row of the window holds.
inline const std::vector<WatchedPort> kFiveAdapters = {{"/w/usb-a", "/dev/ttyUSB0"},
                                                       {"/w/usb-b", "/dev/ttyUSB1"},
                                                       {"/w/usb-c", "/dev/ttyUSB2"},
                                                       {"/w/usb-d", "/dev/ttyUSB3"},
                                                       {"/w/usb-e", "/dev/ttyUSB4"}};

// Only a broken station waits this long: it is no measure of speed.
constexpr std::chrono::seconds kHang{20};

// Ports as the test plugs and unplugs them; Wait returns when they changed
// or the station woke it, never by the clock.
class ScriptedWatch final : public PortWatch {
 public:
  std::vector<WatchedPort> Ports() override {
    const std::lock_guard<std::mutex> hold(lock_);
    return ports_;
  }
  bool Wait(uint32_t) override {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return moved_ || woken_; });
    const bool moved = moved_;
    moved_ = woken_ = false;
    return moved;
  }
  void Wake() override {
    const std::lock_guard<std::mutex> hold(lock_);
    woken_ = true;
    changed_.notify_all();
  }
  void Set(std::vector<WatchedPort> ports) {
    const std::lock_guard<std::mutex> hold(lock_);
    ports_ = std::move(ports);
    moved_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<WatchedPort> ports_;
  bool moved_ = false;
  bool woken_ = false;
};

class NoLine final : public PortLine {
 public:
  void Status(const std::string&, const InstrumentSeen&) override {}
  void Progress(int) override {}
  void Say(const std::string&, bool) override {}
};

// What the station showed, in order, and updates held until released.
class Bench final : public StationView {
 public:
  PortLine& Arrived(const WatchedPort& port) override {
    Add("arrived " + port.name);
    return line_;
  }
  void Waiting(const std::string& port, int) override { Add("waiting " + port); }
  void Ended(const StationRecord& record) override {
    Add("ended " + record.port.name + " " + OutcomeWord(record.outcome));
  }
  void Gone(const std::string& port) override { Add("gone " + port); }
  void ReportFailed(const std::string& port, const std::string&, int) override {
    Add("report failed " + port);
  }

  // The stand-in for an update: it starts, waits for Release(port) or a
  // stop (the station's, or its own), and ends with the result set for the
  // port (1 unless told).
  PortUpdateResult Run(const PortUpdate& update, SideBySide& shared) {
    const std::string& port = update.request.recordedPort;
    Add("started " + port);
    std::unique_lock<std::mutex> hold(lock_);
    opened_[port] = update.request.commPortName;
    const auto stopped = [&] { return update.stop != nullptr && *update.stop; };
    changed_.wait(hold,
                  [&] { return released_.count(port) != 0 || shared.interrupted || stopped(); });
    released_.erase(port);
    if (shared.interrupted) events_.push_back("interrupted " + port);
    if (stopped()) events_.push_back("stopped " + port);
    PortUpdateResult result;
    result.result = results_.count(port) != 0 ? results_[port] : 1;
    result.instrument = {"Tz3k", "SN-" + port, "FIELD01"};
    result.document = {{"model", "Tz3k"},
                       {"versionBefore", 203},
                       {"versionAfter", 204},
                       {"messages", nlohmann::json::array()},
                       {"differences", nlohmann::json::array()}};
    return result;
  }
  void SetResult(const std::string& port, int result) {
    const std::lock_guard<std::mutex> hold(lock_);
    results_[port] = result;
  }
  // The station was stopped, or an update: the updates look at their stops.
  void Poke() {
    const std::lock_guard<std::mutex> hold(lock_);
    changed_.notify_all();
  }
  void Release(const std::string& port) {
    const std::lock_guard<std::mutex> hold(lock_);
    released_.insert(port);
    changed_.notify_all();
  }
  // Waits until the events include this one (count times).
  bool Await(const std::string& event, int count = 1) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(
        hold, kHang, [&] { return std::count(events_.begin(), events_.end(), event) >= count; });
  }
  // The name the last update of port opened it by.
  std::string Opened(const std::string& port) {
    const std::lock_guard<std::mutex> hold(lock_);
    return opened_[port];
  }
  std::vector<std::string> Events() {
    const std::lock_guard<std::mutex> hold(lock_);
    return events_;
  }

 private:
  void Add(const std::string& event) {
    const std::lock_guard<std::mutex> hold(lock_);
    events_.push_back(event);
    changed_.notify_all();
  }

  NoLine line_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
  std::set<std::string> released_;
  std::map<std::string, int> results_;
  std::map<std::string, std::string> opened_;
};

// The setup of a station window on /w with data in dataFolder: the watch the
// test plugs ports into (*watch while the station runs) and updates that show
// status at progress, then are held by updates.
inline StationFormSetup ScriptedStationSetup(const std::string& dataFolder, PortSource* ports,
                                             ScriptedWatch** watch, Bench* updates,
                                             const std::string& status, int progress) {
  StationFormSetup setup;
  setup.arguments = {"--watch", "/w", "--data-dir", dataFolder};
  setup.ports = ports;
  setup.watch = [watch](const std::string&) {
    auto made = std::make_unique<ScriptedWatch>();
    *watch = made.get();
    return made;
  };
  setup.run = [updates, status, progress](const PortUpdate& update, SideBySide& shared,
                                          PortLine& line) {
    line.Status(status, {"Tz3k", "", ""});
    line.Progress(progress);
    return updates->Run(update, shared);
  };
  return setup;
}

}  // namespace vorobsl::testing
