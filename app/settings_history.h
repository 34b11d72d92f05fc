// The settings kept per instrument: every save is also copied to
// history/<model>-<serial>-<UTC time>.settings.txt in the data folder, and no
// update ever deletes those copies. <model>.settings.txt, which earlier
// versions read, stays beside them; what it holds is copied to history before
// a save replaces it, so no instrument's settings are lost to another's.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "host/disk_steps.h"

namespace vorobsl {

// Copies the settings file at from to history/<model>-<serial>-<UTC savedAt>
// .settings.txt (made complete on disk before it appears), under a name
// claimed on disk: two instruments without a serial number (or of one serial
// number) saved in the same second, by threads side by side or by two
// programs, never share a copy. 1 with the copy's path in *kept (when given),
// or the code of the read or the negated system error. Its steps are taken on
// disk.
int CopyToHistory(const Disk& disk, const std::string& folder, const std::string& from,
                  const std::string& model, const std::string& serial, std::time_t savedAt,
                  std::string* kept);

// Before <model>.settings.txt at path is replaced: its settings, unless
// history holds the same already, are copied there. 1 (also when there was
// nothing to keep), or the copy's code.
int KeepEarlierSettings(const Disk& disk, const std::string& folder, const std::string& path);

// Whose settings a file holds and when it was written; none when it cannot be
// read or names no model.
struct SettingsFileInfo {
  int modelIndex = 0;
  std::string model;
  std::string name;
  std::string serial;
  std::time_t savedAt = 0;
};
std::optional<SettingsFileInfo> ReadSettingsFileInfo(const std::string& path);

// Why the settings file at path cannot be given back to an instrument of
// modelIndex (kModelUnknown: any), in words that follow "the settings file
// ... cannot be used: ": it is missing or unreadable, holds another model's
// or no known settings, or a value the instrument would not take (a control
// character, a serial number it cannot hold). Empty when it can be used.
std::string SettingsFileProblem(const std::string& path, int modelIndex);

}  // namespace vorobsl
