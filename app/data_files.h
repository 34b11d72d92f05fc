// The files the updater keeps in its data folder (host/data_folder.h).
#pragma once

#include <string>

namespace vorobsl {

// The log file's name in a data folder.
std::string ErrorsFileName(const std::string& folder);
// The settings file an update of model saves to and restores from.
std::string SettingsFileName(const std::string& folder, const std::string& model);

// Whether the updater can keep its files in folder: made when missing, and a
// file written there and removed again. 1, or the negated system error.
int CheckFolderWritable(const std::string& folder);

}  // namespace vorobsl
