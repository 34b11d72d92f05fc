// The window's three settings in the registry, in the current user's key
// "Software\Halvern Devices, Inc\VoroBSL": values "FindAllComms", "VerboseLog" (32-bit
// numbers, 0 or 1) and "CommPort" (a string).
#pragma once

#include "app/window/settings_store.h"

namespace vorobsl {

class RegistrySettingsStore final : public SettingsStore {
 public:
  StoredSettings Read() override;
  bool Write(const StoredSettings& settings) override;
};

}  // namespace vorobsl
