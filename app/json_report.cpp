#include "app/json_report.h"

#include <ostream>

namespace vorobsl {

nlohmann::json MessageJson(const Message& message) {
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
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // key="value": the header and blank lines have no '="'.
    const size_t equals = line.find("=\"");
    if (equals == std::string::npos || equals == 0 || line.back() != '"') continue;
    settings[line.substr(0, equals)] = line.substr(equals + 2, line.size() - equals - 3);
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

void PrintJson(const nlohmann::json& document, std::ostream& out) {
  // Texts from instruments are not always UTF-8: replace what is not.
  out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

}  // namespace vorobsl
