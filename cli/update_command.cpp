#include "cli/update_command.h"

#include <optional>

#include "app/engine_session.h"
#include "app/updater.h"
#include "cli/json_report.h"
#include "cli/update_record.h"
#include "host/clock.h"
#include "host/signals.h"

namespace vorobsl::cli {

namespace {

// The serial number and name the instrument had: from the settings saved,
// else from what the protocol read.
std::string Setting(const nlohmann::json& settings, const char* key, const char* known) {
  if (settings.contains(key)) return settings[key].get<std::string>();
  return known;
}

nlohmann::json UpdateJson(const EngineSession& session, const Updater& updater,
                          const UpdateRecord& record, std::optional<int> r, int exitStatus,
                          uint32_t durationMs) {
  const UpdateState& state = updater.State();
  const UpdateRequest& request = updater.Request();
  // Before the second step nothing but the first connection has happened:
  // the state's model is still the instrument as found.
  const InstrumentModel& found = record.foundSeen ? record.found : state.model;
  const bool reconnected = r && *r > 0;
  const Voro_protocol& protocol = session.protocol;
  const nlohmann::json settings = SettingsJson(record.settingsText);
  const std::string serial =
      Setting(settings, "sn",
              protocol.settings.serialNumber[0] != '\0' ? protocol.settings.serialNumber
                                                        : protocol.info.sn);

  nlohmann::json document;
  document["command"] = "update";
  document["port"] = request.commPortName;
  document["model"] = found.modelName[0] != '\0' ? nlohmann::json(found.modelName) : nullptr;
  document["serialNumber"] = TextOrNull(serial);
  document["name"] = TextOrNull(Setting(settings, "name", protocol.settings.deviceName));
  document["versionBefore"] = VersionJson(found.version);
  document["versionAfter"] = reconnected ? VersionJson(state.model.version) : nullptr;
  document["image"] = {{"title", session.host.title},
                       {"model", state.targetModelName},
                       {"version", state.imageVersion}};
  document["durationMs"] = durationMs;
  nlohmann::json steps = nlohmann::json::array();
  for (const UpdateRecord::Step& step : record.steps)
    steps.push_back({{"status", step.status}, {"code", step.code}});
  document["steps"] = steps;
  document["settings"] = settings;
  // The settings went back into the instrument; null when none were kept.
  document["settingsRestored"] = settings.empty() || !reconnected
                                     ? nlohmann::json(nullptr)
                                     : nlohmann::json(!state.settingsIncomplete);
  nlohmann::json differences = nlohmann::json::array();
  if (reconnected && !request.newSerial.empty() && serial != request.newSerial) {
    differences.push_back({{"setting", "sn"}, {"saved", serial}, {"restored", request.newSerial}});
  }
  document["differences"] = differences;
  document["messages"] = MessagesJson(record.messages);
  document["summary"] = TextOrNull(record.summary);
  document["result"] = r ? nlohmann::json(*r) : nlohmann::json(nullptr);
  document["exitStatus"] = exitStatus;
  return document;
}

// No engine to update with: what is known is the port and the message.
nlohmann::json NoUpdateJson(const std::string& port, const UpdateRecord& record) {
  return {{"command", "update"},
          {"port", port},
          {"model", nullptr},
          {"serialNumber", nullptr},
          {"name", nullptr},
          {"versionBefore", nullptr},
          {"versionAfter", nullptr},
          {"image", nullptr},
          {"durationMs", 0},
          {"steps", nlohmann::json::array()},
          {"settings", nlohmann::json::object()},
          {"settingsRestored", nullptr},
          {"differences", nlohmann::json::array()},
          {"messages", MessagesJson(record.messages)},
          {"summary", nullptr},
          {"result", nullptr},
          {"exitStatus", 1}};
}

}  // namespace

UpdateRequest RequestFor(const Options& options, const std::string& port,
                         const std::string& portText) {
  UpdateRequest request;
  request.commPortName = port;
  request.portText = portText;
  request.repMode = options.rep || options.factory;
  request.factoryMode = options.factory;
  request.replaceSerial = !options.newSerial.empty();
  request.newSerial = options.newSerial;
  request.dontEraseData = options.dontEraseData;
  request.assumeYes = options.yes;
  request.recoverSerial = options.recoverSerial;
  request.settingsFile = options.settingsFile;
  return request;
}

int RunUpdateCommand(const Options& options, const TerminalView::Setup& terminal, PortSource& ports,
                     std::ostream* json) {
  EngineSession session(options.dataDir, options.verbose);
  TerminalView view(terminal);
  UpdateRecord record(view);
  if (!session.Ready()) {
    record.Notice(session.ConstructionReport());
    if (json != nullptr) PrintJson(NoUpdateJson(options.port, record), *json);
    return 1;
  }
  Updater updater(session, record);
  record.Watch(&updater.State());
  // A closed terminal or Ctrl-C must never leave an instrument without firmware.
  HostCatchInterrupts();
  view.onInterrupt = [&updater] { updater.Interrupt(); };
  const UpdateRequest request =
      RequestFor(options, options.port, session.PortText(options.port, ports));
  updater.SetRequest(request);

  // No update starts with a firmware file that cannot be loaded: no result then.
  std::optional<int> r;
  const uint32_t start = HostMilliseconds();
  std::optional<Message> fileError;
  if (!options.firmware.empty()) fileError = updater.LoadFirmwareFile(options.firmware);
  if (fileError) {
    record.Notice(*fileError);
  } else {
    // The window warns a moment after it appears.
    if (const std::optional<Message> warning = updater.DataEraseWarning()) record.Notice(*warning);
    r = updater.StartUpdate();
    view.FinishLine();
    record.End(*r);
  }
  int status = 0;
  if (!r) {
    status = 1;
  } else if (*r < 0) {
    *terminal.err << "Update failed (error " << *r << ")\n";
    status = 1;
  } else if (updater.State().settingsIncomplete) {
    *terminal.err << "Updated, but the settings were not all restored; the settings file "
                     "is kept\n";
    status = kSettingsNotRestored;
  }
  if (json != nullptr) {
    // The request as it was: a run clears its new serial number.
    updater.SetRequest(request);
    PrintJson(UpdateJson(session, updater, record, r, status, HostMilliseconds() - start), *json);
  }
  return status;
}

}  // namespace vorobsl::cli
