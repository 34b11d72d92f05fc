#include "cli/info_command.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "app/engine_session.h"
#include "app/json_report.h"
#include "app/messages.h"
#include "app/recovery_evidence.h"
#include "app/recovery_policy.h"
#include "app/shown_text.h"
#include "app/update_checks.h"
#include "app/update_journal.h"
#include "app/updater.h"
#include "cli/message_line.h"
#include "host/clock.h"
#include "host/result_codes.h"
#include "model/setting_bits.h"
#include "serial/comm_port_enum.h"
#include "serial/port_device.h"

namespace vorobsl::cli {

namespace {

struct Verdict {
  const char* word;  // for --json
  std::string text;
};

Verdict Judge(const InstrumentModel& model, const VoroBSLHost& host) {
  const std::string image = std::string(InstrumentModelAt(host.modelIndex).name) + " image";
  switch (CheckInstrument(model, host.modelIndex, static_cast<uint32_t>(host.version))) {
    case UpdateVerdict::kOtherModel:
      return {"wrongModel", "no: the " + image + " is for another model"};
    case UpdateVerdict::kTooOld:
      return {"tooOld", "no: its firmware is too old to be updated"};
    case UpdateVerdict::kNewer:
      return {"newer", "yes, but its firmware is newer than the " + image + "'s"};
    case UpdateVerdict::kUpdatable:
      break;
  }
  // The JSON word stays "yes": an update would go on, loading the same again.
  if (model.version == static_cast<uint32_t>(host.version)) {
    return {"yes",
            "yes, though it runs the " + image + "'s version already: it would be loaded again"};
  }
  return {"yes", "yes"};
}

// What info found, printed as text or as JSON.
struct InfoResult {
  std::string port;             // as given
  std::string portText;         // as the port list shows it, with the system's description
  const char* found = nullptr;  // "firmware", "bootloader", or none
  InstrumentModel model{};
  // Who it is, as it answers (raw); each empty when it holds none, or when
  // it would not say (then not known).
  std::string serial;
  std::string name;
  bool serialKnown = false;
  bool nameKnown = false;
  bool batteryMeasured = false;
  std::optional<int32_t> battery;
  Verdict verdict;
  std::optional<Message> error;
  int exitStatus = 0;
  // Found in its bootloader: the unfinished updates the journal holds, this
  // port's first (the instrument itself cannot say who it is).
  std::vector<JournalEntry> journal;
  std::vector<std::string> unreadable;  // journal files that could not be read
};

std::string EntryText(const JournalEntry& e) {
  std::string text =
      ShownText(e.model) + " " + (e.serial.empty() ? "without serial number" : ShownText(e.serial));
  if (!e.name.empty()) text += " (" + ShownText(e.name) + ")";
  text += ", firmware " + VersionText(e.firmwareVersion) + ", on " + ShownText(e.port);
  if (!e.phases.empty()) {
    text += ": " + e.phases.back().first + " at " + UtcText(e.phases.back().second);
  }
  text += e.settingsFile.empty() ? "; no settings kept" : "; settings in " + e.settingsFile;
  return text;
}

nlohmann::json EntryJson(const JournalEntry& e) {
  nlohmann::json phases = nlohmann::json::array();
  for (const auto& [phase, at] : e.phases)
    phases.push_back({{"phase", phase}, {"at", UtcText(at)}});
  return {{"model", ShownText(e.model)},
          {"serial", ShownOrNull(e.serial)},
          {"name", ShownOrNull(e.name)},
          {"versionBefore", VersionJson(e.firmwareVersion)},
          {"port", ShownText(e.port)},
          {"settingsFile", TextOrNull(e.settingsFile)},
          {"phases", phases}};
}

// An identity text as shown: "none" when the instrument holds none.
std::string IdentityText(const std::string& text, bool known) {
  if (!known) return "unknown";
  return text.empty() ? "none" : ShownText(text);
}

void PrintText(const InfoResult& result, std::ostream& out, std::ostream& err) {
  if (result.error) {
    PrintMessage(err, *result.error);
    return;
  }
  out << "Port:     " << result.portText << "\n";
  if (std::string(result.found) == "bootloader") {
    out << "Found:    the firmware loader, not the firmware (an update was interrupted)\n";
    const char* label = "Journal:  ";
    for (const JournalEntry& entry : result.journal) {
      out << label << EntryText(entry) << "\n";
      label = "          ";
    }
    if (result.journal.empty()) out << label << "no unfinished update is recorded\n";
    for (const std::string& path : result.unreadable)
      out << "          cannot read " << path << " (passed over)\n";
    out << "Update:   " << result.verdict.text << "\n";
    return;
  }
  out << "Model:    " << result.model.modelName << "\n";
  out << "Serial:   " << IdentityText(result.serial, result.serialKnown) << "\n";
  out << "Name:     " << IdentityText(result.name, result.nameKnown) << "\n";
  out << "Firmware: " << ShownText(result.model.versionLine) << " (" << result.model.version
      << ")\n";
  out << "Battery:  ";
  if (!result.batteryMeasured) {
    out << "not measured on this model\n";
  } else if (result.battery) {
    out << *result.battery << "%"
        << (*result.battery < kLowestBattery ? " (too low to update)" : "") << "\n";
  } else {
    out << "unknown\n";
  }
  out << "Update:   " << result.verdict.text << "\n";
}

nlohmann::json ResultJson(const InfoResult& result) {
  const bool firmware = result.found != nullptr && std::string(result.found) == "firmware";
  nlohmann::json document = {{"command", "info"}, {"port", result.port}};
  document["found"] = result.found != nullptr ? nlohmann::json(result.found) : nullptr;
  document["model"] = firmware ? nlohmann::json(result.model.modelName) : nullptr;
  document["serial"] = ShownOrNull(result.serial);
  document["name"] = ShownOrNull(result.name);
  document["firmware"] = firmware ? nlohmann::json({{"line", ShownText(result.model.versionLine)},
                                                    {"version", result.model.version}})
                                  : nlohmann::json(nullptr);
  document["battery"] = result.battery ? nlohmann::json(*result.battery) : nullptr;
  document["update"] = result.found != nullptr ? nlohmann::json(result.verdict.word) : nullptr;
  document["journal"] = nlohmann::json::array();
  for (const JournalEntry& entry : result.journal)
    document["journal"].push_back(EntryJson(entry));
  document["unreadableJournal"] = result.unreadable;
  document["messages"] =
      result.error ? nlohmann::json::array({MessageJson(*result.error)}) : nlohmann::json::array();
  document["exitStatus"] = result.exitStatus;
  return document;
}

InfoResult Identify(const Options& options, EngineSession& session, PortSource& ports) {
  InfoResult result;
  result.port = options.port;
  result.portText = CommPortDisplayName(options.port, ports);
  const int r = session.protocol.VPConnect(options.port.c_str(), kConnectBaudCode, kConnectAttempts,
                                           &result.model);
  if (r == kBootloaderActive || r == kBootloaderWaiting) {
    result.found = "bootloader";
    // What vorobsl update --yes would do with it: the recovery's own decision.
    const UpdateJournal journal(session.dataFolder);
    RecoveryQuery query;
    query.modelIndex = kModelUnknown;
    query.port = SystemPortIdentity(options.port);
    query.assumeYes = true;
    query.now = session.context.clock.CalendarTime();
    query.portRuns = RunsOnPort(journal, query.port);
    const std::vector<RecoveryCandidate> known =
        OpenEntryCandidates(journal, session.dataFolder, &result.unreadable);
    const RecoveryVerdict verdict = DecideRecovery(query, known);
    for (const RecoveryCandidate& c : known)
      result.journal.push_back(*c.entry);
    // This port's first: that is where the instrument was when its update stopped.
    std::stable_partition(result.journal.begin(), result.journal.end(), [&](const JournalEntry& e) {
      return SystemPortIdentity(e.port) == query.port;
    });
    const RecoveryCandidate* first = verdict.candidates.empty() ? nullptr : &verdict.candidates[0];
    switch (verdict.outcome) {
      case RecoveryOutcome::kTake:
        result.verdict = {"yes",
                          "yes: vorobsl update --yes reprograms it and restores the "
                          "settings of " +
                              EntryText(*first->entry)};
        break;
      case RecoveryOutcome::kStopNotCertain:
        result.verdict = {"yes",
                          "yes, but --yes alone will not choose: the update that did not "
                          "finish here was of " +
                              EntryText(*first->entry) + ", and " +
                              PortChangedHands(*first->entry, query) +
                              " (vorobsl update asks; --recover-serial SN chooses)"};
        break;
      case RecoveryOutcome::kStopNoRecord:
        result.verdict = {"yes",
                          "yes, but nothing records which instrument it is: vorobsl update "
                          "--settings FILE restores a settings file, else it gets none"};
        break;
      default:
        result.verdict = {"yes",
                          "yes: vorobsl update asks whose settings to restore "
                          "(--recover-serial SN chooses one)"};
        break;
    }
    return result;
  }
  if (r < 0) {
    const std::string target = InstrumentModelAt(session.host.modelIndex).name;
    result.error =
        ConnectionError(WindowCaption(), target, result.portText, r, result.model.version);
    result.exitStatus = 1;
    session.protocol.VPDisconnect();
    return result;
  }
  result.found = "firmware";
  // A fresh logger answers with an empty name: it holds none. A setting it
  // would not give is not known.
  const int identity = session.protocol.VPReadIdentity();
  const auto known = [&](uint32_t setting) {
    return identity > 0 || identity == kEmptyName ||
           (identity == kPartlyDone && (session.protocol.refusedMask & setting) == 0);
  };
  result.serialKnown = known(kSettingSerialNumber);
  result.nameKnown = known(kSettingName);
  if (result.serialKnown) result.serial = session.protocol.SerialNumberAs(result.model.modelIndex);
  if (result.nameKnown) result.name = session.protocol.DeviceNameAs(result.model.modelIndex);
  result.batteryMeasured = result.model.checkBattery != 0;
  int32_t percent = 0;
  if (result.batteryMeasured && session.protocol.VPCheckBattery(&percent) > 0) {
    result.battery = percent;
  }
  result.verdict = Judge(result.model, session.host);
  session.protocol.VPDisconnect();
  return result;
}

}  // namespace

int RunInfo(const Options& options, PortSource& ports, std::ostream& out, std::ostream& err,
            const EngineSeams& seams) {
  EngineSession session(options.dataDir, options.verbose, kBuiltinFirmware, seams);
  InfoResult result;
  if (!session.Ready()) {
    result.port = options.port;
    result.portText = options.port;
    result.error = session.ConstructionReport();
    result.exitStatus = 1;
  } else {
    result = Identify(options, session, ports);
  }
  if (options.json) {
    if (result.error) PrintMessage(err, *result.error);
    PrintJson(ResultJson(result), out);
  } else {
    PrintText(result, out, err);
  }
  return result.exitStatus;
}

}  // namespace vorobsl::cli
