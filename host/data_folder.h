// Where the updater keeps its files (the log, the settings file saved before
// an update): one folder per user, found the way this platform expects.
#pragma once

#include <string>

namespace vorobsl {

// $XDG_DATA_HOME/Halvern/VoroBSL, else ~/.local/share/Halvern/VoroBSL, created
// with its parents. When no home can be found or the folder cannot be made,
// the folder of the running program, as the window has always done.
std::string DataFolder();

// Makes folder and its parents: true when it exists afterwards.
bool MakeDataFolder(const std::string& folder);

}  // namespace vorobsl
