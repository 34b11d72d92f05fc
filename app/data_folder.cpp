/*
 * Picks the folder the updater keeps its files in: an XDG data location when one can be found and
 * made, else the running program's own folder. It also names the log and settings files inside a
 * folder.
 */
#include "app/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace vorobsl {

namespace fs = std::filesystem;

namespace {

std::string Home() {
  // An empty HOME counts as unset, so the password database's home is tried next; with neither,
  // the empty result makes DataFolder fall back to the program folder.
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return "";
}

std::string ProgramFolder() {
  std::error_code error;
  // On Linux, /proc/self/exe links to the running executable; when it cannot be read, the current
  // working folder is used instead.
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::current_path(error).string() : self.parent_path().string();
}

}  // namespace

bool MakeDataFolder(const std::string& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  return fs::is_directory(folder, error);
}

std::string DataFolder() {
  fs::path base;
  // A relative XDG_DATA_HOME is ignored: only a value starting with '/' is used.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
    base = data;
  } else if (const std::string home = Home(); !home.empty()) {
    base = fs::path(home) / ".local" / "share";
  }
  if (!base.empty()) {
    const fs::path folder = base / "Halvern" / "VoroBSL";
    if (MakeDataFolder(folder.string())) return folder.string();
  }
  return ProgramFolder();
}

std::string ErrorsFileName(const std::string& folder) {
  // The window has always named its log after its design-time caption.
  return (fs::path(folder) / "frmMain.errors.txt").string();
}

std::string SettingsFileName(const std::string& folder, const std::string& model) {
  return (fs::path(folder) / (model + ".settings.txt")).string();
}

}  // namespace vorobsl
