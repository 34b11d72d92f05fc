// Every change the engine makes to its own files on disk passes here first,
// one step at a time: creating a file or folder, writing, syncing it to the
// disk, renaming, removing. A test installs an observer to count the steps
// and to cut the program off after any of them, then checks that the next
// run finds everything it needs; the program itself installs none.
#pragma once

#include <functional>
#include <string>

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
// Empty removes it. Installed only while no update runs.
void HostSetDiskObserver(DiskObserver observer);

// Whether the step may be taken (always, unless an observer says no).
bool HostDiskStep(DiskStep step, const std::string& path, const std::string& from = {});

}  // namespace vorobsl
