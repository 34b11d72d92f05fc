/*
 * Answers vorobsl info for one port: it opens an engine session, tries to connect, and reports
 * what answers there (a bootloader or running firmware), with whether an update would go ahead and
 * why. For a bootloader, the answer is the recovery decision that vorobsl update --yes would reach
 * from the journal. For firmware, it reads identity, battery and version and compares them with
 * the host's image. InfoJson then turns the result into the document, with null fields where
 * nothing was found.
 */
#include "app/info_document.h"

#include "app/engine_session.h"
#include "app/json_report.h"
#include "app/messages.h"
#include "app/recovery_evidence.h"
#include "app/recovery_policy.h"
#include "app/shown_text.h"
#include "app/update_checks.h"
#include "app/updater.h"
#include "host/clock.h"
#include "host/result_codes.h"
#include "model/setting_bits.h"
#include "serial/comm_port_enum.h"
#include "serial/port_device.h"

namespace vorobsl {

namespace {

InfoVerdict Judge(const InstrumentModel& model, const VoroBSLHost& host) {
  const std::string image = std::string(InstrumentModelAt(host.modelIndex).name) + " image";
  // The instrument's reported version is compared with the image the host holds, which for
  // InspectPort is the built-in image.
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

nlohmann::json UnfinishedEntryJson(const JournalEntry& e) {
  // Each recorded phase with its time, in the journal's order.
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

InfoResult Identify(const std::string& port, EngineSession& session, PortSource& ports) {
  InfoResult result;
  result.port = port;
  result.portText = CommPortDisplayName(port, ports);
  const int r =
      session.protocol.VPConnect(port.c_str(), kConnectBaudCode, kConnectAttempts, &result.model);
  // With a bootloader on the line, nothing is read from the instrument: the answer comes from the
  // journal alone.
  if (r == kBootloaderActive || r == kBootloaderWaiting) {
    result.found = "bootloader";
    // What vorobsl update --yes would do with it: the recovery's own decision.
    const UpdateJournal journal(session.dataFolder);
    RecoveryQuery query;
    // No model is known from a bootloader, and assumeYes asks what the --yes run would decide
    // rather than what a person would be asked.
    query.modelIndex = kModelUnknown;
    query.port = SystemPortIdentity(port);
    query.assumeYes = true;
    query.now = session.context.clock.CalendarTime();
    query.portRuns = RunsOnPort(journal, query.port);
    std::vector<RecoveryCandidate> known =
        OpenEntryCandidates(journal, session.dataFolder, &result.unreadable);
    const RecoveryVerdict verdict = DecideRecovery(query, known);
    // The decision is made on the candidates in the order they were found; only the listing is
    // then reordered to put this port's entries first.
    ThisPortFirst(query.port, &known);
    for (const RecoveryCandidate& c : known)
      result.journal.push_back(*c.entry);
    // The kTake and kStopNotCertain texts use the decision's first candidate.
    const RecoveryCandidate* first = verdict.candidates.empty() ? nullptr : &verdict.candidates[0];
    switch (verdict.outcome) {
      case RecoveryOutcome::kTake:
        result.verdict = {"yes",
                          "yes: vorobsl update --yes reprograms it and restores the "
                          "settings of " +
                              UnfinishedUpdateText(*first->entry)};
        break;
      case RecoveryOutcome::kStopNotCertain:
        result.verdict = {"yes",
                          "yes, but --yes alone will not choose: the update that did not "
                          "finish here was of " +
                              UnfinishedUpdateText(*first->entry) + ", and " +
                              PortChangedHands(*first->entry, query) +
                              " (vorobsl update asks; --recover-serial SN chooses)"};
        break;
      case RecoveryOutcome::kStopNoRecord:
        result.verdict = {"yes",
                          "yes, but nothing records which instrument it is: vorobsl update "
                          "--settings FILE restores a settings file, else it gets none"};
        break;
      // Every other outcome is shown as an update that would ask which entry to restore.
      default:
        result.verdict = {"yes",
                          "yes: vorobsl update asks whose settings to restore "
                          "(--recover-serial SN chooses one)"};
        break;
    }
    return result;
  }
  // A failed connection is reported with the host image's model as the target and ends with exit
  // status 1, after the protocol is disconnected.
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
  // A setting counts as known when the read fully succeeded, when it found an empty name, or when
  // it only partly succeeded and this setting's bit is not in refusedMask.
  const auto known = [&](uint32_t setting) {
    return identity > 0 || identity == kEmptyName ||
           (identity == kPartlyDone && (session.protocol.refusedMask & setting) == 0);
  };
  result.serialKnown = known(kSettingSerialNumber);
  result.nameKnown = known(kSettingName);
  if (result.serialKnown) result.serial = session.protocol.SerialNumberAs(result.model.modelIndex);
  if (result.nameKnown) result.name = session.protocol.DeviceNameAs(result.model.modelIndex);
  // battery stays empty, and is null in JSON, when the model does not measure it or the check
  // fails.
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

InfoResult InspectPort(const std::string& port, const std::string& dataDir, bool verbose,
                       PortSource& ports, const EngineSeams& seams) {
  EngineSession session(dataDir, verbose, kBuiltinFirmware, seams);
  if (session.Ready()) return Identify(port, session, ports);
  InfoResult result;
  result.port = port;
  // Without a session the port list is not consulted, so the port's own name is shown.
  result.portText = port;
  result.error = session.ConstructionReport();
  result.exitStatus = 1;
  return result;
}

std::string UnfinishedUpdateText(const JournalEntry& e) {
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

nlohmann::json InfoJson(const InfoResult& result) {
  // model and firmware are given only for running firmware; after a bootloader or a failed
  // connection they are null, and update is null only when nothing answered.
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
    document["journal"].push_back(UnfinishedEntryJson(entry));
  document["unreadableJournal"] = result.unreadable;
  document["messages"] =
      result.error ? nlohmann::json::array({MessageJson(*result.error)}) : nlohmann::json::array();
  document["exitStatus"] = result.exitStatus;
  return document;
}

}  // namespace vorobsl
