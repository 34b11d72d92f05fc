/*
 * Drives the station from one thread: each pass takes Ctrl-C, runs what port threads have posted,
 * then, unless closing, matches the watch's ports against slots kept by port name and starts the
 * due updates, each on its port's ReportingThread. A port thread serves one update, appends its
 * report line under lock_ and posts Finished back, which frees its turn. lock_ guards only what
 * both sides touch: posted_, stops_, ended_ and reportFailed_.
 */
#include "app/station/station.h"

#include <algorithm>
#include <utility>

#include "app/engine_session.h"
#include "app/json_report.h"
#include "app/messages.h"
#include "app/updater.h"
#include "host/clock.h"
#include "host/files.h"
#include "host/signals.h"

namespace vorobsl {

namespace {

// How long the station sleeps at most between looks at Ctrl-C; the watch
// says sooner when a port comes or goes.
constexpr uint32_t kLookMs = 200;

}  // namespace

// Reads what the updates would send from an updater with a silent view; on either failure image is
// left untouched.
std::optional<Message> PrepareStationImage(const StationSetup& setup, StationImage* image) {
  EngineSession session(setup.dataDir, false);
  if (!session.Ready()) return session.ConstructionReport();
  QuietView unseen(false);
  Updater updater(session, unseen);
  if (!setup.firmware.empty()) {
    std::optional<Message> error =
        updater.LoadFirmwareFile(setup.firmware, setup.request.signatures);
    if (error) return error;
  }
  updater.SetRequest(setup.request);
  image->title = session.host.title;
  image->model = updater.State().targetModelName;
  image->version = updater.State().imageVersion;
  image->signature = updater.State().signature;
  // Said by the station, not by an updater of one model.
  if (updater.DataEraseWarning()) image->eraseWarning = EraseWarning(kStationCaption, image->model);
  return std::nullopt;
}

// Appending nothing opens or creates the file without adding bytes, so the result only tells
// whether lines can be added.
int CheckReportFile(const std::string& path) {
  return AppendToFile(Disk(), path.c_str(), "");
}

Station::Station(StationSetup setup, PortWatch& watch, PortSource& ports, StationView& view,
                 PortUpdateRunner run)
    : setup_(std::move(setup)), watch_(watch), ports_(ports), view_(view), run_(std::move(run)) {
  shared_.assumeYes = setup_.request.assumeYes;
  shared_.eraseWarning = setup_.eraseWarning;
}

Station::~Station() {
  Stop();
  for (auto& [name, slot] : slots_) {
    if (slot.thread) slot.thread->Close();
  }
}

void Station::Run() {
  // True at first so the ports already there are taken; later it is what Wait returned, so a Wake
  // for a posted task skips the rescan.
  bool look = true;
  for (;;) {
    if (HostTakeInterrupt()) shared_.interrupted = true;
    // Runs before Closing is read, so the last update's Finished can lower running_ to 0 and end
    // the loop in this same pass.
    RunPosted();
    bool closing = false;
    {
      const std::lock_guard<std::mutex> hold(lock_);
      closing = Closing();
    }
    if (closing && running_ == 0) return;
    if (!closing) {
      if (look) Look(watch_.Ports());
      // Called on every pass, not only after a change: a Finished that lowered running_ frees a
      // turn for a port already waiting.
      StartWaiting();
    }
    look = watch_.Wait(kLookMs);
  }
}

void Station::Stop() {
  shared_.interrupted = true;
  watch_.Wake();
}

void Station::StopUpdate(const std::string& port) {
  const std::lock_guard<std::mutex> hold(lock_);
  const auto found = stops_.find(port);
  if (found != stops_.end()) *found->second = true;
}

int Station::Ended() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return ended_;
}

bool Station::ReportFailed() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return reportFailed_;
}

bool Station::Closing() const {
  // ended_ counts every turn, failed ones too: with exitAfter 3 the station closes after any three
  // turns end.
  return shared_.interrupted || reportFailed_ ||
         (setup_.exitAfter > 0 && ended_ >= setup_.exitAfter);
}

void Station::Post(std::function<void()> task) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    posted_.push_back(std::move(task));
  }
  watch_.Wake();
}

void Station::RunPosted() {
  std::deque<std::function<void()>> posted;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    // Tasks run with lock_ released, since Finished takes lock_ itself and a task may Post again.
    posted.swap(posted_);
  }
  for (const std::function<void()>& task : posted)
    task();
}

void Station::Look(const std::vector<WatchedPort>& ports) {
  std::map<std::string, bool> here;
  for (const WatchedPort& port : ports) {
    here[port.name] = true;
    Slot& slot = slots_[port.name];
    // A new appearance is a port that was absent, now leads to another device, or had another
    // departure counted; seen again unchanged, it is not served twice. Example: A seen first gets
    // queuedAt 1, B then queuedAt 2; A replugged between two looks has departures 1, so appearance
    // 2 and queuedAt 3, behind B.
    if (!slot.present || slot.device != port.device || slot.departures != port.departures) {
      slot.present = true;
      slot.device = port.device;
      slot.departures = port.departures;
      ++slot.appearance;
      slot.queuedAt = ++arrivals_;
    }
  }
  for (auto& [name, slot] : slots_) {
    if (slot.present && here.count(name) == 0) {
      slot.present = false;
      // Its instrument is gone with it: its update stops, unless past its
      // boot request; the others go on.
      StopUpdate(name);
      view_.Gone(name);
    }
  }
}

void Station::StartWaiting() {
  // In the order they were plugged in.
  std::vector<std::pair<uint64_t, std::string>> due;
  for (auto& [name, slot] : slots_) {
    if (slot.present && !slot.running && slot.served != slot.appearance)
      due.emplace_back(slot.queuedAt, name);
  }
  std::sort(due.begin(), due.end());
  for (const auto& [queuedAt, name] : due) {
    Slot& slot = slots_[name];
    const WatchedPort port{name, slot.device, slot.departures};
    // Shown once per appearance: a port due while all turns are taken gets Arrived and Waiting now
    // and starts on a later pass with the same line. Example: atOnce 2 with two running, C waits
    // until a Finished lowers running_ to 1.
    if (slot.shown != slot.appearance) {
      slot.shown = slot.appearance;
      slot.line = &view_.Arrived(port);
      if (running_ >= setup_.atOnce) view_.Waiting(name, setup_.atOnce);
    }
    if (running_ >= setup_.atOnce) continue;
    slot.served = slot.appearance;
    slot.running = true;
    ++running_;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    {
      const std::lock_guard<std::mutex> hold(lock_);
      // Stored before the thread starts, so a Look that sees the port go can already stop its
      // update.
      stops_[name] = stop;
    }
    if (!slot.thread) {
      slot.thread = std::make_unique<ReportingThread>(
          [this](std::function<void()> task) { Post(std::move(task)); });
    }
    ReportingThread& thread = *slot.thread;
    // AdapterSerial is evaluated here, on the station's thread; the thread gets its own copies of
    // port and stop.
    thread.Start([this, &thread, port, serial = AdapterSerial(port), line = slot.line, stop] {
      Serve(port, serial, line, stop.get());
      thread.Post([this, name = port.name] { Finished(name); });
    });
  }
}

void Station::Finished(const std::string& port) {
  Slot& slot = slots_[port];
  // Waits for the port's thread to end its task before the slot is freed, so the next Start finds
  // that thread idle.
  slot.thread->Wait();
  slot.running = false;
  --running_;
  const std::lock_guard<std::mutex> hold(lock_);
  stops_.erase(port);
}

void Station::Serve(WatchedPort port, std::string adapterSerial, PortLine* line,
                    const std::atomic<bool>* stop) {
  StationRecord record;
  record.startedAt = HostSystemClock().CalendarTime();
  record.port = std::move(port);
  record.adapterSerial = std::move(adapterSerial);
  PortUpdate update{setup_.dataDir, setup_.verbose, setup_.firmware, setup_.request};
  // Opened by the device the link leads to; recorded by the link.
  update.request.commPortName = record.port.device.empty() ? record.port.name : record.port.device;
  update.request.portText = record.port.name;
  update.request.recordedPort = record.port.name;
  // A port seen to go may hold another instrument than its journal records.
  update.request.portSeenUnplugged = record.port.departures > 0;
  update.stop = stop;
  record.update = GuardedPortUpdate(run_, update, shared_, *line);
  record.outcome = OutcomeOf(record.update);
  // Success when no report file is set.
  int written = 1;
  {
    // One line at a time, whole: updates end side by side.
    const std::lock_guard<std::mutex> hold(lock_);
    if (!setup_.reportFile.empty()) {
      written =
          AppendToFile(Disk(), setup_.reportFile.c_str(), JsonText(ReportLine(record), -1) + "\n");
    }
    ++ended_;
    // A station whose day goes unrecorded stops: no further instrument starts.
    if (written < 0) reportFailed_ = true;
  }
  // Views are told only after lock_ is released.
  if (written < 0) view_.ReportFailed(record.port.name, setup_.reportFile, written);
  view_.Ended(record);
}

std::string Station::AdapterSerial(const WatchedPort& port) {
  std::vector<PortCandidate> candidates;
  if (ports_.List(&candidates) < 0) return "";
  const std::string identity = port.device.empty() ? SystemPortIdentity(port.name) : port.device;
  for (const PortCandidate& candidate : candidates) {
    // Matches by the stable path being the link itself, or by a system identity equal to the
    // link's device (with no device, to its name's identity); the first match's USB serial is
    // returned, empty when listing fails or nothing matches.
    if (candidate.stablePath == port.name || SystemPortIdentity(candidate.name) == identity) {
      return candidate.usbSerial;
    }
  }
  return "";
}

}  // namespace vorobsl
