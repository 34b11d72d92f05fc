/*
 * Works out what would survive a power cut from the disk steps reported to Before, which must be
 * called before each step runs. Each path's state when first touched is taken as durable. A file's
 * bytes become durable once synced, and a name once its parent folder is synced.
 * LoseWhatIsNotDurable then rewrites every touched path to that durable state.
 */
#include "tests/support/durable_disk.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace vorobsl::testing {

namespace fs = std::filesystem;

DurableDisk::Node DurableDisk::Now(const std::string& path) {
  std::error_code error;
  if (fs::is_directory(path, error)) return {Node::kFolder, ""};
  std::ifstream file(path, std::ios::binary);
  if (!file) return {Node::kAbsent, ""};
  return {Node::kFile, std::string(std::istreambuf_iterator<char>(file), {})};
}

void DurableDisk::Touch(const std::string& path) {
  // Only the first touch takes a snapshot, so it is the state from before any step was seen.
  if (durable_.count(path) != 0) return;
  const Node now = Now(path);
  durable_[path] = now;
  // A file already on disk counts as synced with its present bytes, so a later rename carries them
  // along.
  if (now.kind == Node::kFile) synced_[path] = now.bytes;
}

void DurableDisk::Before(const DiskChange& change) {
  const std::string& path = change.path;
  switch (change.step) {
    case DiskStep::kCreate:
      Touch(path);
      names_.insert(path);
      // A new file has synced nothing yet, so it would come back empty.
      synced_[path] = "";
      break;
    case DiskStep::kMakeFolder:
      Touch(path);
      names_.insert(path);
      break;
    case DiskStep::kWrite:
      Touch(path);
      bytes_.insert(path);
      break;
    case DiskStep::kSync: {
      // Asked before the sync: the file holds what was written.
      Touch(path);
      const Node now = Now(path);
      if (now.kind == Node::kFile) {
        synced_[path] = now.bytes;
      } else {
        // Now could not read it, so its bytes are read at the rename instead.
        syncedUnread_.insert(path);
      }
      bytes_.erase(path);
      // When the name is already durable, the synced bytes become durable at once; a pending name
      // waits for its folder's sync.
      if (names_.count(path) == 0) durable_[path] = {Node::kFile, synced_[path]};
      break;
    }
    case DiskStep::kRename:
      Touch(path);
      Touch(change.from);
      synced_[path] =
          syncedUnread_.erase(change.from) != 0 ? Now(change.from).bytes : synced_[change.from];
      synced_.erase(change.from);
      // Unsynced writes follow the file to its new name.
      if (bytes_.erase(change.from) != 0) bytes_.insert(path);
      names_.insert(path);
      names_.insert(change.from);
      break;
    case DiskStep::kRemove:
      Touch(path);
      names_.insert(path);
      synced_.erase(path);
      bytes_.erase(path);
      break;
    case DiskStep::kSyncFolder: {
      // What its names say now is what a cut leaves of them.
      std::vector<std::string> settled;
      for (const std::string& name : names_) {
        // Only direct children settle; deeper names wait for their own folder's sync.
        if (fs::path(name).parent_path() == fs::path(path)) settled.push_back(name);
      }
      for (const std::string& name : settled) {
        names_.erase(name);
        const Node now = Now(name);
        // A settled file keeps only its synced bytes, not what it holds now.
        durable_[name] = now.kind == Node::kFile ? Node{Node::kFile, synced_[name]} : now;
      }
      break;
    }
  }
}

void DurableDisk::LoseWhatIsNotDurable() {
  std::error_code error;
  // Deepest first, so a folder that goes is empty by then.
  for (auto it = durable_.rbegin(); it != durable_.rend(); ++it) {
    if (it->second.kind != Node::kFolder) fs::remove(it->first, error);
    // An absent path that is a folder now loses everything in it.
    if (it->second.kind == Node::kAbsent) fs::remove_all(it->first, error);
  }
  // Forward order makes parents first.
  for (const auto& [path, node] : durable_) {
    if (node.kind == Node::kFolder) fs::create_directories(path, error);
    if (node.kind == Node::kFile) std::ofstream(path, std::ios::binary) << node.bytes;
  }
  // Nothing is left pending after the cut; durable_ and synced_ stay as they are.
  names_.clear();
  bytes_.clear();
  syncedUnread_.clear();
}

}  // namespace vorobsl::testing
