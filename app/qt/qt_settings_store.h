// The window's settings in QSettings: the registry key of the organization
// and application on Windows, an INI file under the user's config folder on
// Linux.
#pragma once

#include "app/window/settings_store.h"

namespace vorobsl {

class QtSettingsStore final : public SettingsStore {
 public:
  StoredSettings Read() override;
  bool Write(const StoredSettings& settings) override;
};

}  // namespace vorobsl
