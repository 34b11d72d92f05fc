// Where the updater keeps its files: the log and the settings file saved
// before an update. The window and the command line share it.
#pragma once

#include <string>

namespace vorobsl {

// $XDG_DATA_HOME/Halvern/VoroBSL, else ~/.local/share/Halvern/VoroBSL, created
// with its parents. When no home can be found or the folder cannot be made,
// the folder of the running program, as the window has always done.
std::string DataFolder();

// Makes folder and its parents: true when it exists afterwards.
bool MakeDataFolder(const std::string& folder);

// The log file's name in a data folder.
std::string ErrorsFileName(const std::string& folder);
// The settings file an update of model saves to and restores from.
std::string SettingsFileName(const std::string& folder, const std::string& model);

}  // namespace vorobsl
