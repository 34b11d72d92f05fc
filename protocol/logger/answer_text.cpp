/*
 * Helpers for reading instrument answers and filling fixed buffers: a substring test, the text
 * after the first CR, a bounded skip, and line and text copies that always terminate, cut to size
 * - 1 characters. VersionNumber packs a version into one clamped int32.
 */
#include "protocol/logger/answer_text.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace vorobsl {

bool Contains(const char* text, const char* part) {
  return std::strstr(text, part) != nullptr;
}

const char* AfterFirstCr(const char* text) {
  const char* cr = std::strchr(text, '\r');
  // Text without a CR comes back whole.
  return cr != nullptr ? cr + 1 : text;
}

const char* SkipAtMost(const char* text, size_t offset) {
  return text + strnlen(text, offset);
}

size_t CopyLine(char* destination, size_t size, const char* text) {
  size_t length = std::strcspn(text, "\r");
  if (length > size - 1) length = size - 1;
  std::memcpy(destination, text, length);
  destination[length] = '\0';
  return length;
}

void CopyText(char* destination, size_t size, const char* text) {
  const size_t length = strnlen(text, size - 1);
  std::memcpy(destination, text, length);
  destination[length] = '\0';
}

int32_t VersionNumber(int major, int minor, int revision) {
  // 2.1.5 gives 215; summing in 64 bits lets the clamp catch overflow.
  const int64_t number = int64_t{major} * 100 + int64_t{minor} * 10 + revision;
  if (number > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (number < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(number);
}

}  // namespace vorobsl
