/*
 * Builds the JSON pieces that the --json documents share: messages become title/text/kind objects,
 * a settings file's lines become an object, and zero versions or empty texts become null. JsonText
 * rebuilds the finished document through ValidTexts so every string and key is valid UTF-8 before
 * dump() runs.
 */
#include "app/json_report.h"

#include <ostream>

#include "app/shown_text.h"

namespace vorobsl {

nlohmann::json MessageJson(const Message& message) {
  // Indexed by the enum's numeric value, so this order must match NoticeKind (kWarning 0 through
  // kPlain 4); a new kind needs its word added here at the same position.
  static const char* const kKinds[] = {"warning", "error", "information", "question", "plain"};
  return {{"title", message.title},
          {"text", message.text},
          {"kind", kKinds[static_cast<int>(message.kind)]}};
}

nlohmann::json MessagesJson(const std::vector<Message>& messages) {
  nlohmann::json list = nlohmann::json::array();
  for (const Message& message : messages)
    list.push_back(MessageJson(message));
  return list;
}

nlohmann::json SettingsJson(const std::string& fileText) {
  nlohmann::json settings = nlohmann::json::object();
  size_t at = 0;
  while (at < fileText.size()) {
    size_t end = fileText.find('\n', at);
    if (end == std::string::npos) end = fileText.size();
    std::string line = fileText.substr(at, end - at);
    // Moves past the newline; after a last line with no newline, at becomes size()+1 and the loop
    // ends.
    at = end + 1;
    // Dropping a trailing CR lets CRLF files parse like LF ones, so the closing-quote test below
    // sees the quote.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // key="value": the header and blank lines have no '="'.
    const size_t equals = line.find("=\"");
    // Skips lines with no '="', with an empty key (equals 0) or with no closing quote; for
    // wake="5", equals is 4 and the value is substr(6, 8-4-3) = "5".
    if (equals == std::string::npos || equals == 0 || line.back() != '"') continue;
    // A key given twice keeps its last value.
    settings[ShownText(line.substr(0, equals))] =
        ShownText(line.substr(equals + 2, line.size() - equals - 3));
  }
  return settings;
}

nlohmann::json VersionJson(uint32_t version) {
  if (version == 0) return nullptr;
  return version;
}

nlohmann::json TextOrNull(const std::string& text) {
  if (text.empty()) return nullptr;
  return text;
}

nlohmann::json ShownOrNull(const std::string& text) {
  if (text.empty()) return nullptr;
  return ShownText(text);
}

namespace {

// The document with every text, key or value, valid UTF-8; nothing else changed.
nlohmann::json ValidTexts(const nlohmann::json& value) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    // A string that is already valid is returned unchanged; only an invalid one is rebuilt through
    // Utf8Text.
    return IsValidUtf8(text) ? value : nlohmann::json(Utf8Text(text));
  }
  if (value.is_array()) {
    nlohmann::json list = nlohmann::json::array();
    for (const nlohmann::json& item : value)
      list.push_back(ValidTexts(item));
    return list;
  }
  if (value.is_object()) {
    nlohmann::json object = nlohmann::json::object();
    // Keys always pass through Utf8Text, and values go through the same walk recursively.
    for (const auto& [key, item] : value.items())
      object[Utf8Text(key)] = ValidTexts(item);
    return object;
  }
  return value;
}

}  // namespace

std::string JsonText(const nlohmann::json& document, int indent) {
  // nlohmann's dump() throws on invalid UTF-8 by default, so the document is cleaned first and
  // this call does not fail on an instrument's text.
  return ValidTexts(document).dump(indent);
}

void PrintJson(const nlohmann::json& document, std::ostream& out) {
  out << JsonText(document, 2) << "\n";
}

}  // namespace vorobsl
