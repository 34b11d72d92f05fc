// The trusted keys' folder on Windows: under ProgramData, which every user
// reads and only administrators write.
#include <shlobj.h>
#include <windows.h>

#include <string>

#include "host/key_folder.h"

namespace vorobsl {

std::string TrustedKeysFolder() {
  char common[MAX_PATH] = {};
  if (FAILED(
          SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, common))) {
    return "C:\\ProgramData\\Halvern\\VoroBSL\\keys";
  }
  return std::string(common) + "\\Halvern\\VoroBSL\\keys";
}

}  // namespace vorobsl
