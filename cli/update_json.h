// The --json document of one instrument's update (its schema is in the README).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/engine_session.h"
#include "app/updater.h"
#include "cli/update_record.h"

namespace vorobsl::cli {

// The update that ran (or not: r empty when no update started) as record saw
// it, with its exit status.
nlohmann::json UpdateJson(const EngineSession& session, const Updater& updater,
                          const UpdateRecord& record, std::optional<int> r, int exitStatus,
                          uint32_t durationMs);

// No engine to update with: what is known is the port and the messages.
nlohmann::json NoUpdateJson(const std::string& port, const UpdateRecord& record);

}  // namespace vorobsl::cli
