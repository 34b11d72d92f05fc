#include "app/data_files.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "host/files.h"

namespace vorobsl {

std::string ErrorsFileName(const std::string& folder) {
  // The window has always named its log after its design-time caption.
  return (std::filesystem::path(folder) / "frmMain.errors.txt").string();
}

std::string SettingsFileName(const std::string& folder, const std::string& model) {
  return (std::filesystem::path(folder) / (model + ".settings.txt")).string();
}

std::string ClaimNewFile(const Disk& disk, const std::string& folder, const std::string& stem,
                         const std::string& suffix, int* r) {
  namespace fs = std::filesystem;
  *r = MakeFolder(disk, folder.c_str());
  if (*r < 0) return "";
  for (int n = 1;; ++n) {
    const std::string name = n == 1 ? stem + suffix : stem + "-" + std::to_string(n) + suffix;
    const std::string path = (fs::path(folder) / name).string();
    *r = CreateNewFile(disk, path.c_str());
    if (*r > 0) return path;
    if (*r < 0) return "";
  }
}

bool IsRegularFile(const std::filesystem::directory_entry& file) {
  std::error_code error;
  return file.is_regular_file(error) && !error;
}

int CheckFolderWritable(const Disk& disk, const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    if (fs::exists(folder, error)) return -ENOTDIR;
    if (const int r = MakeFolder(disk, folder.c_str()); r < 0) return r;
  }
  // A name of its own: updates running side by side (threads, or the window
  // and the command line) would otherwise remove each other's probe.
  const std::string probe =
      (fs::path(folder) / (".write-test-" + std::to_string(std::random_device{}()))).string();
  FileReplacement file(disk);
  int r = file.Open(probe.c_str());
  if (r > 0) r = file.Commit("");
  if (r > 0) r = RemoveFile(disk, probe.c_str());
  return r < 0 ? r : 1;
}

}  // namespace vorobsl
