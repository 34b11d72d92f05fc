// The data folder on POSIX: the XDG base directory rules.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "host/data_folder.h"

namespace vorobsl {

namespace fs = std::filesystem;

namespace {

std::string Home() {
  // HOME wins when it is set and not empty; otherwise the password database's home of the real
  // user is used.
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return "";
}

std::string ProgramFolder() {
  std::error_code error;
  // The link names the running program's file. When it cannot be read, the working folder stands
  // in, or an empty string if even that fails.
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::current_path(error).string() : self.parent_path().string();
}

}  // namespace

std::string DataFolder() {
  fs::path base;
  // XDG_DATA_HOME is used only when it is absolute; a relative or empty value falls through to
  // HOME, so XDG_DATA_HOME=data gives ~/.local/share.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
    base = data;
  } else if (const std::string home = Home(); !home.empty()) {
    base = fs::path(home) / ".local" / "share";
  }
  if (!base.empty()) {
    const fs::path folder = base / "Halvern" / "VoroBSL";
    // When the folder cannot be made, the program's folder is returned rather than a path that
    // does not exist.
    if (MakeDataFolder(folder.string())) return folder.string();
  }
  return ProgramFolder();
}

}  // namespace vorobsl
