// Files on Windows: handles, FlushFileBuffers and MoveFileExA.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <string>

#include "host/files.h"
#include "host/result_codes.h"

namespace vorobsl {

namespace {

// Maps a failed open to the settings-file codes for missing, denied and bad-handle files; any
// other system error comes back negated.
int FileOpenError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return kSettingsFileNotFound;
    case ERROR_ACCESS_DENIED:
      return kSettingsFileDenied;
    case ERROR_INVALID_HANDLE:
      return kSettingsFileBadHandle;
    default:
      return -static_cast<int>(error);
  }
}

int LastError() {
  return -static_cast<int>(GetLastError());
}

HANDLE AsHandle(std::intptr_t file) {
  return reinterpret_cast<HANDLE>(file);
}

// Every byte to file: 0 or the system's error number.
DWORD WriteAll(HANDLE file, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    // Each call writes at most 1 MiB, which keeps the count within a DWORD; a 3 MiB string takes
    // at least three calls.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    if (!WriteFile(file, bytes.data() + done, chunk, &n, nullptr)) return GetLastError();
    done += n;
  }
  return 0;
}

}  // namespace

// NTFS keeps its names in order through its own journal, and renames are made
// with MOVEFILE_WRITE_THROUGH: there is nothing to sync, but the step is the
// same as on other systems for whoever watches the steps.
int SyncFolderOf(const Disk& disk, const char* path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A path without a folder, such as "settings.txt", names the current one, ".".
  return disk.Step(DiskStep::kSyncFolder, folder.empty() ? "." : folder.string())
             ? 1
             : -ERROR_WRITE_FAULT;
}

// Reads the whole file into a zero-filled buffer one byte longer than the file, so the text always
// ends with a terminator; returns 1, a result code or a negated system error.
int LoadWholeFile(const char* path, std::unique_ptr<char[]>* text) {
  const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FileOpenError(GetLastError());
  int result = 1;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) {
    result = LastError();
  } else if (size.QuadPart >= MAXDWORD) {
    result = kOutOfMemory;
  } else {
    const DWORD total = static_cast<DWORD>(size.QuadPart);
    text->reset(new (std::nothrow) char[total + 1]());
    if (!*text) {
      result = kOutOfMemory;
    } else {
      DWORD done = 0;
      while (done < total) {
        DWORD n = 0;
        if (!ReadFile(file, text->get() + done, total - done, &n, nullptr)) {
          result = LastError();
          break;
        }
        // If the file shrank, the loop stops early and the zero fill still ends the text.
        if (n == 0) break;  // shorter than it was a moment ago
        done += n;
      }
    }
  }
  CloseHandle(file);
  return result;
}

// Creates an empty file only when none exists: an existing file gives 0, and a new one gives the
// folder sync's result.
int CreateNewFile(const Disk& disk, const char* path) {
  if (!disk.Step(DiskStep::kCreate, path)) return -ERROR_WRITE_FAULT;
  const HANDLE file =
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? 0
                                                                       : -static_cast<int>(error);
  }
  CloseHandle(file);
  return SyncFolderOf(disk, path);
}

int AppendToFile(const Disk& disk, const char* path, const std::string& bytes) {
  // Whether this append makes the file decides both the step reported and whether the folder is
  // synced afterwards.
  const bool made = GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES;
  if (!disk.Step(made ? DiskStep::kCreate : DiskStep::kWrite, path)) return -ERROR_WRITE_FAULT;
  const HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  DWORD error = WriteAll(file, bytes);
  if (error == 0 && !disk.Step(DiskStep::kSync, path)) error = ERROR_WRITE_FAULT;
  // The flush comes before the close, so the appended bytes are on disk when 1 is returned.
  if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
  // The handle is closed even after a failure; its own error is kept only if nothing failed
  // earlier.
  if (!CloseHandle(file) && error == 0) error = GetLastError();
  if (error != 0) return -static_cast<int>(error);
  return made ? SyncFolderOf(disk, path) : 1;
}

FileReplacement::~FileReplacement() {
  Drop();
}

// Closes an open temporary file and deletes it if the remove step is allowed; it does nothing once
// the file has been committed or dropped.
void FileReplacement::Drop() {
  if (file_ == -1) return;
  CloseHandle(AsHandle(file_));
  file_ = -1;
  if (disk_.Step(DiskStep::kRemove, temporary_)) DeleteFileA(temporary_.c_str());
}

// Writes go to path plus ".tmp", which is created anew or emptied; the real file is untouched
// until Commit.
int FileReplacement::Open(const char* path) {
  Drop();
  path_ = path;
  temporary_ = path_ + ".tmp";
  if (!disk_.Step(DiskStep::kCreate, temporary_)) return -ERROR_WRITE_FAULT;
  const HANDLE file = CreateFileA(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  file_ = reinterpret_cast<std::intptr_t>(file);
  return 1;
}

int FileReplacement::Commit(const std::string& bytes) {
  // A Commit without a successful Open, or a second Commit, is refused.
  if (file_ == -1) return -ERROR_INVALID_HANDLE;
  const HANDLE file = AsHandle(file_);
  DWORD error =
      disk_.Step(DiskStep::kWrite, temporary_) ? WriteAll(file, bytes) : ERROR_WRITE_FAULT;
  // On disk before it takes the old file's place, so no crash can leave a
  // half-written file under the file's name.
  if (error == 0 && !disk_.Step(DiskStep::kSync, temporary_)) error = ERROR_WRITE_FAULT;
  if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
  if (!CloseHandle(file) && error == 0) error = GetLastError();
  // The handle is marked closed before the rename, so neither Drop nor another Commit touches it
  // again.
  file_ = -1;
  if (error == 0 && !disk_.Step(DiskStep::kRename, path_, temporary_)) error = ERROR_WRITE_FAULT;
  if (error == 0 && !MoveFileExA(temporary_.c_str(), path_.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
  }
  // On any failure the temporary file is removed where the step allows, and the error is returned
  // negated.
  if (error != 0) {
    if (disk_.Step(DiskStep::kRemove, temporary_)) DeleteFileA(temporary_.c_str());
    return -static_cast<int>(error);
  }
  // The folder is synced only after a successful rename; this returns 1 or a negated write fault.
  return SyncFolderOf(disk_, path_.c_str());
}

}  // namespace vorobsl
