#include "protocol/instrument/settings_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vorobsl {

namespace {

// The character after the double quote on the first line that starts with
// key=, or null.
const char* ValueAfter(const char* file, const char* key) {
  const size_t length = std::strlen(key);
  for (const char* line = file; *line != '\0';) {
    if (std::strncmp(line, key, length) == 0 && line[length] == '=') {
      const char* value = line + length + 1;
      const char* quote = value + std::strcspn(value, "\"\r\n");
      return *quote == '"' ? quote + 1 : nullptr;
    }
    const char* end = std::strchr(line, '\n');
    if (end == nullptr) break;
    line = end + 1;
  }
  return nullptr;
}

}  // namespace

void AppendSetting(std::string* file, const char* key, const char* value) {
  file->append(key).append("=\"").append(value).append("\"\r\n");
}

void AppendSetting(std::string* file, const char* key, int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  AppendSetting(file, key, text);
}

void AppendSetting(std::string* file, const char* key, const uint8_t (&values)[5]) {
  char text[24];
  std::snprintf(text, sizeof text, "%u %u %u %u %u", values[0], values[1], values[2], values[3],
                values[4]);
  AppendSetting(file, key, text);
}

bool LookUpText(const char* file, const char* key, char* destination, size_t capacity) {
  destination[0] = '\0';
  const char* value = ValueAfter(file, key);
  if (value == nullptr) return false;
  // A damaged file (a quote missing) must not hand a line break, and the line
  // after it, to a "set" command. Values are written as held, quotes and
  // all, so the one that closes a value is the last on its line.
  const size_t line = std::strcspn(value, "\r\n");
  size_t length = line;
  while (length > 0 && value[length - 1] != '"')
    --length;
  length = length > 0 ? length - 1 : line;
  if (length > capacity - 1) length = capacity - 1;
  std::memcpy(destination, value, length);
  destination[length] = '\0';
  return length > 0;
}

bool LookUpNumber(const char* file, const char* key, uint32_t* destination) {
  const char* value = ValueAfter(file, key);
  if (value == nullptr) return false;
  // Signed values written in decimal come back as their 32-bit pattern.
  *destination = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
  return true;
}

SettingsOwner ReadSettingsOwner(const char* file) {
  char text[64];
  SettingsOwner owner;
  if (LookUpText(file, "type", text, sizeof text)) owner.type = text;
  if (LookUpText(file, "name", text, sizeof text)) owner.name = text;
  if (LookUpText(file, "sn", text, sizeof text)) owner.serial = text;
  return owner;
}

}  // namespace vorobsl
