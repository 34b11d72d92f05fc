// The --json document of one instrument's update (its schema is docs/vorobsl.schema.json).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/engine_session.h"
#include "app/update_record.h"
#include "app/updater.h"

namespace vorobsl {

// Exit status of an update whose firmware is in but whose settings did not all
// come back, or which the data folder could not record.
inline constexpr int kSettingsNotRestored = 3;

// The exit status of one instrument's update that ended with r (StartUpdate's
// result; empty when none started): 0, 1 or kSettingsNotRestored.
int UpdateExitStatus(std::optional<int> r, const UpdateState& state);

// Who the instrument is, as far as an update has found out: texts as shown
// (app/shown_text.h), for they are only ever shown.
struct InstrumentSeen {
  std::string model;  // empty until identified
  std::string serial;
  std::string name;
};

// The serial number and name from the settings saved (or given back), else
// from what the protocol read; the model as last identified.
InstrumentSeen SeenInstrument(const EngineSession& session, const UpdateState& state,
                              const UpdateRecord& record);

// The update that ran (or not: r empty when no update started) as record saw
// it, with its exit status.
nlohmann::json UpdateJson(const EngineSession& session, const Updater& updater,
                          const UpdateRecord& record, std::optional<int> r, int exitStatus,
                          uint32_t durationMs);

// No engine to update with: what is known is the port and the messages.
nlohmann::json NoUpdateJson(const std::string& port, const UpdateRecord& record);

}  // namespace vorobsl
