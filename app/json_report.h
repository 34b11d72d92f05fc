// The pieces the --json documents share (their schema is docs/vorobsl.schema.json).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/message.h"

namespace vorobsl {

// {"title": ..., "text": ..., "kind": "error"|"warning"|"information"|"question"|"plain"}
nlohmann::json MessageJson(const Message& message);

nlohmann::json MessagesJson(const std::vector<Message>& messages);

// A settings file's key="value" lines as an object of texts, keys and values
// as shown (app/shown_text.h); {} for none.
nlohmann::json SettingsJson(const std::string& fileText);

// A version kept as major*100 + minor*10 + revision, or null for 0 (unknown).
nlohmann::json VersionJson(uint32_t version);

// A text, or null when empty.
nlohmann::json TextOrNull(const std::string& text);
// A text from an instrument as shown (app/shown_text.h), or null when empty.
nlohmann::json ShownOrNull(const std::string& text);

// The document as JSON text (indent as dump() takes it). A text in it that
// is not valid UTF-8 (a message quoting an instrument's name) has those
// bytes shown as "\xHH": no text of an instrument can make this fail.
std::string JsonText(const nlohmann::json& document, int indent);

// The document (as JsonText gives it) and a line end, on out.
void PrintJson(const nlohmann::json& document, std::ostream& out);

}  // namespace vorobsl
