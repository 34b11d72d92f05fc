// Every change the engine makes to its own files on disk is one step at a
// time: creating a file or folder, writing, syncing it to the disk, renaming,
// removing. Each call that makes one is handed the Disk it works on, which
// asks its observer first: a test's, to count the steps and to cut the
// program off after any of them, then check that the next run finds
// everything it needs. The program itself hands in the system's, which has none.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace vorobsl {

enum class DiskStep {
  kCreate,      // a new empty file
  kMakeFolder,  // a new folder
  kWrite,       // bytes into a file not yet synced
  kSync,        // a file's bytes to the disk
  kRename,      // from takes path's place
  kRemove,
  kSyncFolder,  // a folder's entries (creations, renames, removals) to the disk
};

struct DiskChange {
  DiskStep step;
  std::string path;
  std::string from;  // a rename's source; empty otherwise
};

// Asked before each step: false means the step is not taken and the operation
// fails as though the disk had gone.
using DiskObserver = std::function<bool(const DiskChange& change)>;

// The disk a piece of work changes files on: a small value, copied to
// whatever writes for that work.
class Disk {
 public:
  // The system's disk: every step is taken.
  Disk() = default;
  // Every step asks observer first (what it captures outlives the work).
  explicit Disk(DiskObserver observer) : observer_(std::move(observer)) {}

  // Whether the step may be taken (always, unless the observer says no).
  bool Step(DiskStep step, const std::string& path, const std::string& from = {}) const {
    return !observer_ || observer_(DiskChange{step, path, from});
  }

 private:
  DiskObserver observer_;
};

}  // namespace vorobsl
