#include "app/station/station.h"

#include <utility>

#include "app/engine_session.h"
#include "app/json_report.h"
#include "app/messages.h"
#include "app/updater.h"
#include "host/clock.h"
#include "host/files.h"
#include "host/signals.h"
#include "serial/port_device.h"

namespace vorobsl {

namespace {

// How long the station sleeps at most between looks at Ctrl-C; the watch
// says sooner when a port comes or goes.
constexpr uint32_t kLookMs = 200;

// The last failure's message the update showed; null when none.
// What explains how a run ended: its last error, else the last question it
// was asked (one answered Cancel, "Newer Firmware" say, is the whole reason
// of a -40).
nlohmann::json Reason(const nlohmann::json& messages) {
  for (const char* kind : {"error", "question"}) {
    for (auto m = messages.rbegin(); m != messages.rend(); ++m) {
      if ((*m)["kind"] == kind) return {{"title", (*m)["title"]}, {"text", (*m)["text"]}};
    }
  }
  return nullptr;
}

}  // namespace

std::optional<Message> PrepareStationImage(const StationSetup& setup, StationImage* image) {
  EngineSession session(setup.dataDir, false);
  if (!session.Ready()) return session.ConstructionReport();
  QuietView unseen(false);
  Updater updater(session, unseen);
  if (!setup.firmware.empty()) {
    if (std::optional<Message> error = updater.LoadFirmwareFile(setup.firmware)) return error;
  }
  updater.SetRequest(setup.request);
  image->title = session.host.title;
  image->model = updater.State().targetModelName;
  image->version = updater.State().imageVersion;
  image->eraseWarning = updater.DataEraseWarning();
  return std::nullopt;
}

Outcome OutcomeOf(const PortUpdateResult& update) {
  if (!update.result || *update.result < 0) return Outcome::kFailed;
  if (*update.result == 0) {
    return update.state.leftAlone == LeftAlone::kUpToDate ? Outcome::kUpToDate
                                                          : Outcome::kLeftAlone;
  }
  return update.state.settingsIncomplete ? Outcome::kNotAllRestored : Outcome::kUpdated;
}

nlohmann::json ReportLine(const StationRecord& record) {
  const nlohmann::json& document = record.update.document;
  const InstrumentSeen& seen = record.update.instrument;
  const bool unchanged =
      record.outcome == Outcome::kUpToDate || record.outcome == Outcome::kLeftAlone;
  const bool failed = record.outcome == Outcome::kFailed;
  nlohmann::json line;
  line["time"] = IsoUtcText(record.startedAt);
  line["port"] = record.port.name;
  line["device"] = TextOrNull(record.port.device);
  line["adapterSerial"] = ShownOrNull(record.adapterSerial);
  // As first found, else (found in its bootloader) as it answered after its restart.
  line["model"] = document.value("model", nlohmann::json()).is_string() ? document["model"]
                                                                        : TextOrNull(seen.model);
  line["serial"] = TextOrNull(seen.serial);
  line["name"] = TextOrNull(seen.name);
  line["versionBefore"] = document.value("versionBefore", nlohmann::json());
  line["versionAfter"] =
      unchanged ? line["versionBefore"] : document.value("versionAfter", nlohmann::json());
  line["outcome"] = OutcomeWord(record.outcome);
  line["errorCode"] = failed && record.update.result ? nlohmann::json(*record.update.result)
                                                     : nlohmann::json(nullptr);
  line["message"] = failed || record.outcome == Outcome::kNotAllRestored
                        ? Reason(document.value("messages", nlohmann::json::array()))
                        : nlohmann::json(nullptr);
  line["durationMs"] = record.update.durationMs;
  line["differences"] = document.value("differences", nlohmann::json::array());
  return line;
}

std::string OutcomeText(const StationRecord& record) {
  const nlohmann::json& document = record.update.document;
  const auto version = [&](const char* key) {
    const nlohmann::json value = document.value(key, nlohmann::json());
    return value.is_number() ? VersionText(value.get<uint32_t>()) : std::string("?");
  };
  const nlohmann::json error = Reason(document.value("messages", nlohmann::json::array()));
  const std::string failure = error.is_null() ? "" : error["title"].get<std::string>();
  switch (record.outcome) {
    case Outcome::kUpdated:
      return "updated to " + version("versionAfter") + " in " +
             std::to_string(record.update.durationMs / 1000) + " s";
    case Outcome::kNotAllRestored:
      return "settings not restored (" + failure + "; the settings file is kept)";
    case Outcome::kUpToDate:
      return "up to date (" + version("versionBefore") + "), nothing written";
    case Outcome::kLeftAlone:
      return "left alone: not among the models to update";
    default:
      break;
  }
  const std::string code =
      record.update.result ? "error " + std::to_string(*record.update.result) : "not started";
  return "failed (" + code + (failure.empty() ? "" : ", " + failure) + ")";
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
    if (slot.thread.joinable()) slot.thread.join();
  }
}

void Station::Run() {
  bool look = true;
  for (;;) {
    if (HostTakeInterrupt()) shared_.interrupted = true;
    JoinFinished();
    bool closing = false;
    {
      const std::lock_guard<std::mutex> hold(lock_);
      closing = Closing();
    }
    if (closing && running_ == 0) return;
    if (!closing) {
      if (look) Look(watch_.Ports());
      StartWaiting();
    }
    look = watch_.Wait(kLookMs);
  }
}

void Station::Stop() {
  shared_.interrupted = true;
  watch_.Wake();
}

int Station::Ended() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return ended_;
}

bool Station::Closing() const {
  return shared_.interrupted || (setup_.exitAfter > 0 && ended_ >= setup_.exitAfter);
}

void Station::Look(const std::vector<WatchedPort>& ports) {
  std::map<std::string, bool> here;
  for (const WatchedPort& port : ports) {
    here[port.name] = true;
    Slot& slot = slots_[port.name];
    if (!slot.present || slot.device != port.device || slot.departures != port.departures) {
      slot.present = true;
      slot.device = port.device;
      slot.departures = port.departures;
      ++slot.appearance;
    }
  }
  for (auto& [name, slot] : slots_) {
    if (slot.present && here.count(name) == 0) {
      slot.present = false;
      view_.Gone(name);
    }
  }
}

void Station::StartWaiting() {
  for (auto& [name, slot] : slots_) {
    if (!slot.present || slot.running || slot.served == slot.appearance) continue;
    slot.served = slot.appearance;
    slot.running = true;
    ++running_;
    const WatchedPort port{name, slot.device, slot.departures};
    PortLine& line = view_.Arrived(port);
    slot.thread = std::thread(&Station::Serve, this, port, AdapterSerial(port), &line);
  }
}

void Station::JoinFinished() {
  std::vector<std::string> finished;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    finished.swap(finished_);
  }
  for (const std::string& name : finished) {
    Slot& slot = slots_[name];
    slot.thread.join();
    slot.running = false;
    --running_;
  }
}

void Station::Serve(WatchedPort port, std::string adapterSerial, PortLine* line) {
  StationRecord record;
  record.startedAt = HostCalendarTime();
  record.port = std::move(port);
  record.adapterSerial = std::move(adapterSerial);
  PortUpdate update{setup_.dataDir, setup_.verbose, setup_.firmware, setup_.request};
  // Opened by the device the link leads to; recorded by the link.
  update.request.commPortName = record.port.device.empty() ? record.port.name : record.port.device;
  update.request.portText = record.port.name;
  update.request.recordedPort = record.port.name;
  // A port seen to go may hold another instrument than its journal records.
  update.request.portSeenUnplugged = record.port.departures > 0;
  record.update = GuardedPortUpdate(run_, update, shared_, *line);
  record.outcome = OutcomeOf(record.update);
  int written = 1;
  {
    // One line at a time, whole: updates end side by side.
    const std::lock_guard<std::mutex> hold(lock_);
    if (!setup_.reportFile.empty()) {
      written = AppendToFile(setup_.reportFile.c_str(), JsonText(ReportLine(record), -1) + "\n");
    }
    ++ended_;
  }
  if (written < 0) view_.ReportFailed(record.port.name, setup_.reportFile, written);
  view_.Ended(record);
  {
    const std::lock_guard<std::mutex> hold(lock_);
    finished_.push_back(record.port.name);
  }
  watch_.Wake();
}

std::string Station::AdapterSerial(const WatchedPort& port) {
  std::vector<PortCandidate> candidates;
  if (ports_.List(&candidates) < 0) return "";
  const std::string identity = port.device.empty() ? SystemPortIdentity(port.name) : port.device;
  for (const PortCandidate& candidate : candidates) {
    if (candidate.stablePath == port.name || SystemPortIdentity(candidate.name) == identity) {
      return candidate.usbSerial;
    }
  }
  return "";
}

}  // namespace vorobsl
