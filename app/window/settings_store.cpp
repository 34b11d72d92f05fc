/*
 * Reads a flag stored as text, lowercasing it first so "False" and "FALSE" both read false.
 */
#include "app/window/settings_store.h"

#include <cctype>

namespace vorobsl {

bool StoredFlagText(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return !(lower.empty() || lower == "0" || lower == "false");
}

}  // namespace vorobsl
