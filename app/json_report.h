// The pieces the --json documents share (their schema is in the README).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/message.h"

namespace vorobsl {

// {"title": ..., "text": ..., "kind": "error"|"warning"|"information"|"question"|"plain"}
nlohmann::json MessageJson(const Message& message);

nlohmann::json MessagesJson(const std::vector<Message>& messages);

// A settings file's key="value" lines as an object of texts; {} for none.
nlohmann::json SettingsJson(const std::string& fileText);

// A version kept as major*100 + minor*10 + revision, or null for 0 (unknown).
nlohmann::json VersionJson(uint32_t version);

// A text, or null when empty.
nlohmann::json TextOrNull(const std::string& text);

// The document and a line end, on out.
void PrintJson(const nlohmann::json& document, std::ostream& out);

}  // namespace vorobsl
