// Files on POSIX: descriptors, fsync and rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>

#include "host/files.h"
#include "host/result_codes.h"

namespace vorobsl {

namespace {

// Maps an open failure's errno to the engine's file codes; any other error is passed up negated,
// so ENOSPC becomes -ENOSPC.
int FileOpenError(int error) {
  switch (error) {
    case ENOENT:
      return kSettingsFileNotFound;
    case EACCES:
      return kSettingsFileDenied;
    case EBADF:
      return kSettingsFileBadHandle;
    default:
      return -error;
  }
}

// A bare file name has an empty parent, so "." names the current folder: "settings.ini" syncs ".".
std::string FolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? "." : folder.string();
}

// Every byte to fd: 0 or the system's error number.
int WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked, so the loop goes on from done, and an interrupted
    // call (EINTR) is retried.
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n >= 0) {
      done += static_cast<size_t>(n);
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

}  // namespace

// File systems that cannot sync a folder (EINVAL) keep their names in order
// by themselves.
int SyncFolderOf(const Disk& disk, const char* path) {
  const std::string folder = FolderOf(path);
  // The observer is asked before the folder is opened, and a refused step returns -EIO without
  // touching it.
  if (!disk.Step(DiskStep::kSyncFolder, folder)) return -EIO;
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -errno;
  // errno is read here, before close can change it.
  const int error = fsync(fd) != 0 && errno != EINVAL ? errno : 0;
  close(fd);
  return error == 0 ? 1 : -error;
}

int LoadWholeFile(const char* path, std::unique_ptr<char[]>* text) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileOpenError(errno);
  int result = 1;
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    result = -errno;
  } else {
    // The size is read once. The buffer is one byte larger and zero-filled, so the text ends in
    // '\0' even when fewer bytes are read.
    const size_t size = static_cast<size_t>(status.st_size);
    text->reset(new (std::nothrow) char[size + 1]());
    if (!*text) {
      result = kOutOfMemory;
    } else {
      size_t done = 0;
      while (done < size) {
        const ssize_t n = read(fd, text->get() + done, size - done);
        // A read interrupted by a signal is retried from the same offset.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          // A folder in a file's place: -EISDIR would read as -21, "no answer".
          result = errno == EISDIR ? kSettingsFileBadHandle : -errno;
          break;
        }
        if (n == 0) break;  // shorter than it was a moment ago
        done += static_cast<size_t>(n);
      }
    }
  }
  // The descriptor is closed on every path after a successful open.
  close(fd);
  return result;
}

FileReplacement::~FileReplacement() {
  Drop();
}

void FileReplacement::Drop() {
  // With no temporary file open there is nothing to drop, so a second call, or a Drop after
  // Commit, does nothing.
  if (file_ < 0) return;
  close(static_cast<int>(file_));
  file_ = -1;
  // The temporary file is removed only if the observer allows it; otherwise it stays on disk.
  if (disk_.Step(DiskStep::kRemove, temporary_)) unlink(temporary_.c_str());
}

int CreateNewFile(const Disk& disk, const char* path) {
  if (!disk.Step(DiskStep::kCreate, path)) return -EIO;
  // O_EXCL makes the existence check and the creation one system call, so EEXIST means the name
  // was already taken.
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? 0 : -errno;
  close(fd);
  return SyncFolderOf(disk, path);
}

int AppendToFile(const Disk& disk, const char* path, const std::string& bytes) {
  struct stat before {};
  // A failing stat means the file will be made, so the step is kCreate and the folder is synced
  // afterwards; an existing file needs only its own fsync.
  const bool made = stat(path, &before) != 0;
  if (!disk.Step(made ? DiskStep::kCreate : DiskStep::kWrite, path)) return -EIO;
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return -errno;
  int error = WriteAll(fd, bytes);
  if (error == 0 && !disk.Step(DiskStep::kSync, path)) error = EIO;
  if (error == 0 && fsync(fd) != 0) error = errno;
  // close's error is kept only when nothing failed before it, so the first failure is the one
  // returned.
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return -error;
  return made ? SyncFolderOf(disk, path) : 1;
}

int FileReplacement::Open(const char* path) {
  // Drop closes and removes any temporary file from an earlier Open, so Open may be called again
  // on the same object.
  Drop();
  path_ = path;
  temporary_ = path_ + ".tmp";
  if (!disk_.Step(DiskStep::kCreate, temporary_)) return -EIO;
  // O_TRUNC empties a .tmp left by an earlier run instead of writing over only part of it.
  file_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return file_ < 0 ? -errno : 1;
}

int FileReplacement::Commit(const std::string& bytes) {
  // With no successful Open there is no file to write to.
  if (file_ < 0) return -EBADF;
  const int fd = static_cast<int>(file_);
  int error = disk_.Step(DiskStep::kWrite, temporary_) ? WriteAll(fd, bytes) : EIO;
  // On disk before it takes the old file's place, so no crash can leave a
  // half-written file under the file's name.
  if (error == 0 && !disk_.Step(DiskStep::kSync, temporary_)) error = EIO;
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  // The descriptor is marked closed here, so the destructor's Drop does not close it again; on
  // failure the temporary file is removed just below.
  file_ = -1;
  if (error == 0 && !disk_.Step(DiskStep::kRename, path_, temporary_)) error = EIO;
  // rename replaces path_ in one step, so a reader sees either the whole old file or the whole new
  // one.
  if (error == 0 && rename(temporary_.c_str(), path_.c_str()) != 0) error = errno;
  if (error != 0) {
    if (disk_.Step(DiskStep::kRemove, temporary_)) unlink(temporary_.c_str());
    return -error;
  }
  // The new name too is on disk before the caller goes on.
  return SyncFolderOf(disk_, path_.c_str());
}

}  // namespace vorobsl
