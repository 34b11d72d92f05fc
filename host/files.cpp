// What the engine does with its files the same way on every system, on top
// of each system's own calls (posix_files.cpp, win32_files.cpp).
#include <filesystem>
#include <system_error>

#include "host/files.h"

namespace vorobsl {

namespace fs = std::filesystem;

namespace {

// A step the observer did not let happen, as the system would say it.
int StepRefused() {
  return -static_cast<int>(std::errc::io_error);
}

}  // namespace

int RemoveFile(const Disk& disk, const char* path) {
  if (!disk.Step(DiskStep::kRemove, path)) return StepRefused();
  std::error_code error;
  if (!fs::remove(path, error)) return error ? -error.value() : 0;
  return SyncFolderOf(disk, path);
}

int MakeFolder(const Disk& disk, const char* path) {
  std::error_code error;
  if (fs::is_directory(path, error)) return 1;
  fs::path folder = fs::path(path).lexically_normal();
  if (!folder.has_filename()) folder = folder.parent_path();  // a trailing separator
  if (folder.has_parent_path() && folder.parent_path() != folder) {
    const int r = MakeFolder(disk, folder.parent_path().string().c_str());
    if (r < 0) return r;
  }
  if (!disk.Step(DiskStep::kMakeFolder, folder.string())) return StepRefused();
  if (!fs::create_directory(folder, error)) {
    if (error) return -error.value();
    // Something of that name was there already.
    return fs::is_directory(folder, error) ? 1 : -static_cast<int>(std::errc::not_a_directory);
  }
  return SyncFolderOf(disk, folder.string().c_str());
}

}  // namespace vorobsl
