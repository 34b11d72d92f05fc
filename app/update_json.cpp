#include "app/update_json.h"

#include "app/firmware_signature.h"
#include "app/json_report.h"
#include "app/shown_text.h"

namespace vorobsl {

namespace {

// The serial number and name the instrument had, as shown: from the settings
// saved (SettingsJson shows them), else from what the protocol read.
std::string Setting(const nlohmann::json& settings, const char* key, const char* known) {
  if (settings.contains(key)) return settings[key].get<std::string>();
  return ShownText(known);
}

// Texts as the instrument holds them, shown.
nlohmann::json DifferenceJson(const std::string& setting, const std::string& saved,
                              const std::string& restored,
                              const std::optional<std::string>& readBack) {
  return {{"setting", ShownText(setting)},
          {"saved", ShownText(saved)},
          {"restored", ShownText(restored)},
          {"readBack", readBack ? nlohmann::json(ShownText(*readBack)) : nlohmann::json(nullptr)}};
}

// What the instrument holds otherwise than it was saved: a new serial number
// given on purpose (newSerial, empty for none, in place of savedSerial), and
// every setting it was found not to hold when read back after the restore.
// savedSerial is shown already (SeenInstrument); shown again, it stays as it is.
nlohmann::json DifferencesJson(const UpdateState& state, const std::string& newSerial,
                               const std::string& savedSerial) {
  nlohmann::json differences = nlohmann::json::array();
  const bool serialReplaced = !newSerial.empty() && ShownText(newSerial) != savedSerial;
  if (serialReplaced) {
    // Read back as written unless it is among the settings not held.
    std::optional<std::string> readBack;
    if (state.settingsReadBack) readBack = newSerial;
    for (const SettingDifference& d : state.settingDifferences) {
      if (d.setting == "sn") readBack = d.readBack;
    }
    differences.push_back(DifferenceJson("sn", savedSerial, newSerial, readBack));
  }
  for (const SettingDifference& d : state.settingDifferences) {
    if (serialReplaced && d.setting == "sn") continue;
    differences.push_back(DifferenceJson(d.setting, d.restored, d.restored, d.readBack));
  }
  return differences;
}

}  // namespace

int UpdateExitStatus(std::optional<int> r, const UpdateState& state) {
  if (!r || *r < 0) return 1;
  return state.settingsIncomplete || state.recordsIncomplete ? kSettingsNotRestored : 0;
}

InstrumentSeen SeenInstrument(const EngineSession& session, const UpdateState& state,
                              const UpdateRecord& record) {
  const nlohmann::json settings = SettingsJson(record.settingsText);
  const Voro_protocol& protocol = session.protocol;
  InstrumentSeen seen;
  if (state.model.modelIndex != kModelUnknown) seen.model = state.model.modelName;
  seen.serial = Setting(settings, "sn",
                        protocol.settings.serialNumber[0] != '\0' ? protocol.settings.serialNumber
                                                                  : protocol.info.sn);
  seen.name = Setting(settings, "name", protocol.settings.deviceName);
  return seen;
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
  const nlohmann::json settings = SettingsJson(record.settingsText);
  const InstrumentSeen seen = SeenInstrument(session, state, record);

  nlohmann::json document;
  document["command"] = "update";
  document["port"] = request.commPortName;
  document["model"] = found.modelName[0] != '\0' ? nlohmann::json(found.modelName) : nullptr;
  document["serial"] = TextOrNull(seen.serial);
  document["name"] = TextOrNull(seen.name);
  document["versionBefore"] = VersionJson(found.version);
  document["versionAfter"] = reconnected ? VersionJson(state.model.version) : nullptr;
  document["image"] = {{"title", session.host.title},
                       {"model", state.targetModelName},
                       {"version", state.imageVersion},
                       {"signature", SignatureJson(state.signature)}};
  document["durationMs"] = durationMs;
  nlohmann::json steps = nlohmann::json::array();
  for (const UpdateRecord::Step& step : record.steps)
    steps.push_back({{"status", step.status}, {"code", step.code}});
  document["steps"] = steps;
  document["settings"] = settings;
  // The settings went back into the instrument; null when none were kept or
  // the run ended before their restore.
  const bool restoreTried = reconnected || state.settingsError != 0;
  document["settingsRestored"] = settings.empty() || !restoreTried
                                     ? nlohmann::json(nullptr)
                                     : nlohmann::json(!state.settingsIncomplete);
  document["differences"] =
      DifferencesJson(state, reconnected ? request.newSerial : "", seen.serial);
  document["messages"] = MessagesJson(record.messages);
  document["summary"] = TextOrNull(record.summary);
  // An updated instrument whose settings did not all come back (exit status
  // 3) names the restore's code, as the command line's last line does.
  const bool updatedWithout = reconnected && state.settingsIncomplete;
  document["result"] = updatedWithout ? nlohmann::json(state.settingsError)
                       : r            ? nlohmann::json(*r)
                                      : nlohmann::json(nullptr);
  document["exitStatus"] = exitStatus;
  return document;
}

nlohmann::json NoUpdateJson(const std::string& port, const UpdateRecord& record) {
  return {{"command", "update"},
          {"port", port},
          {"model", nullptr},
          {"serial", nullptr},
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

}  // namespace vorobsl
