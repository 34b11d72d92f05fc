// The three settings the window keeps for the user between runs: read once
// at start, all written once at exit. Where they live is the platform's (the
// registry on Windows, an INI file on Linux).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorobsl {

inline constexpr const char* kSettingsOrganization = "Halvern Devices, Inc";
inline constexpr const char* kSettingsApplication = "VoroBSL";

struct StoredSettings {
  bool findAllComms = false;
  bool verboseLog = false;
  std::optional<std::string> commPort;  // absent: no port was ever stored
};

// A flag stored as text, as Qt's settings read one: true unless empty, "0"
// or "false" (in any case). The registry holds the window's flags as
// numbers, but a hand-made or older entry may be text.
bool StoredFlagText(std::string_view text);

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // What is stored; defaults for whatever is missing or cannot be read.
  virtual StoredSettings Read() = 0;
  // False when the settings could not be written.
  virtual bool Write(const StoredSettings& settings) = 0;
};

}  // namespace vorobsl
