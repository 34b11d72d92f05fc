// The settings kept per instrument: every save is also copied to
// history/<model>-<serial>-<UTC time>.settings.txt in the data folder, and no
// update ever deletes those copies. <model>.settings.txt, which earlier
// versions read, stays beside them; what it holds is copied to history before
// a save replaces it, so no instrument's settings are lost to another's.
#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace vorobsl {

// The history copy for one save.
std::string HistoryFileName(const std::string& folder, const std::string& model,
                            const std::string& serial, std::time_t savedAt);

// Copies the file at from to to (made complete on disk before it appears):
// 1, or the code of the read or the negated system error.
int CopySettingsFile(const std::string& from, const std::string& to);

// Before <model>.settings.txt at path is replaced: its settings, unless
// history holds the same already, are copied there. 1 (also when there was
// nothing to keep), or the copy's code.
int KeepEarlierSettings(const std::string& folder, const std::string& path);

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

}  // namespace vorobsl
