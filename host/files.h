// The engine's own files on disk: read whole, created, replaced atomically and
// removed, each change synced to the disk (file and folder) before the call
// returns, so that what a caller has been told is done survives a crash.
// Every change is a step on the Disk the caller hands in (host/disk_steps.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "host/disk_steps.h"

namespace vorobsl {

// The whole file as one zero-terminated text in *text. 1;
// kSettingsFileNotFound, kSettingsFileDenied, kSettingsFileBadHandle (also a
// folder in its place) or the negated system error when it cannot be opened
// or read; kOutOfMemory.
int LoadWholeFile(const char* path, std::unique_ptr<char[]>* text);

// Creates path as a new, empty file unless something already has that name,
// in one step: two programs never both create it. 1 created; 0 the name is
// taken; or the negated system error.
int CreateNewFile(const Disk& disk, const char* path);

// Syncs the folder that holds path, so that a name made, renamed or removed
// there outlives a crash: 1 or the negated system error.
int SyncFolderOf(const Disk& disk, const char* path);

// Adds bytes at the end of the file at path (made when missing) and syncs
// it: a line a log of records gains is on disk when the call returns. 1 or
// the negated system error.
int AppendToFile(const Disk& disk, const char* path, const std::string& bytes);

// Removes the file at path: 1 removed, 0 there was none, or the negated system error.
int RemoveFile(const Disk& disk, const char* path);

// Makes the folder at path and any missing folder above it: 1 (also when it
// was there), or the negated system error.
int MakeFolder(const Disk& disk, const char* path);

// A new version of a file, written beside it as path + ".tmp" and renamed over
// it by Commit; dropped (the old file untouched) when Commit is never reached
// or fails. A file holding a user's only copy of something takes the old one's
// place only once it is complete on disk.
class FileReplacement {
 public:
  // Its steps are taken on disk.
  explicit FileReplacement(Disk disk) : disk_(std::move(disk)) {}
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Creates the temporary file: 1 or the negated system error.
  int Open(const char* path);
  // Writes bytes, flushes them to disk and renames the temporary file over
  // the path: 1 or the negated system error of the step that failed.
  int Commit(const std::string& bytes);

 private:
  void Drop();

  const Disk disk_;
  std::string path_;
  std::string temporary_;
  // The temporary file: a descriptor on POSIX, a HANDLE on Windows; -1 is none on both.
  std::intptr_t file_ = -1;
};

}  // namespace vorobsl
