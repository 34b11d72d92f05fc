// The data folder on Windows: the user's roaming application-data folder.
#include <shlobj.h>
#include <windows.h>

#include <string>

#include "host/data_folder.h"

namespace vorobsl {

namespace {

std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // Zero means the call failed and MAX_PATH means the path was cut off; either falls back to the
  // current directory.
  if (length == 0 || length == MAX_PATH) return ".";
  std::string folder(path, length);
  // Keeps everything before the last slash or backslash, dropping the executable's own name.
  return folder.substr(0, folder.find_last_of("\\/"));
}

}  // namespace

std::string DataFolder() {
  char appData[MAX_PATH] = {};
  if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                 SHGFP_TYPE_CURRENT, appData))) {
    const std::string folder = std::string(appData) + "\\Halvern\\VoroBSL";
    if (MakeDataFolder(folder)) return folder;
  }
  // Reached when the roaming folder path is unavailable or MakeDataFolder fails.
  return ProgramFolder();
}

}  // namespace vorobsl
