/*
 * Checks a proposed logger name for length, reserved words and characters, and returns the first
 * rule it breaks.
 */
#include "protocol/logger/device_name.h"

#include <cstring>

#include "host/result_codes.h"

namespace vorobsl {

namespace {

constexpr size_t kNameMax = 8;

// Words the logger's command line would take for something else.
constexpr const char* kReservedWords[] = {
    "ERROR", "Unsupported", "volt",   "show", "yes",  "hertz", "time", "dump", "erase",
    "login", "logout",      "query",  "help", "temp", "scan",  "term", "ping", "post",
    "get",   "set",         "teltst", "ack",  "nack", "OK",    "boot",
};

}  // namespace

int CheckDeviceName(const char* name) {
  if (name == nullptr || name[0] == '\0') return kNameEmpty;
  // strnlen stops after 9 characters, which is enough to tell a name longer than 8.
  if (strnlen(name, kNameMax + 1) > kNameMax) return kNameTooLong;
  for (const char* word : kReservedWords) {
    // The comparison is exact and case-sensitive: "Show" passes while "show" does not.
    if (std::strcmp(name, word) == 0) return kNameReserved;
  }
  for (const char* c = name; *c != '\0'; ++c) {
    const unsigned char code = static_cast<unsigned char>(*c);
    // Codes 0 to 32 cover the control characters and the blank.
    if (code <= 32 || code == 127 || code == 255) return kNameBadCharacter;
    if (std::strchr("?\\\"/<>*|:;,", code) != nullptr) return kNameForbiddenPunctuation;
  }
  return 1;
}

}  // namespace vorobsl
