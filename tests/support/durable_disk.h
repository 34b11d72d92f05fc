// What of a folder would survive a power cut at this moment, from the steps
// the engine takes on a watched Disk (host/disk_steps.h): a file's bytes only
// once they are synced, a name made, renamed or removed only once its folder
// is synced. LoseWhatIsNotDurable() then puts the folder back to that state,
// as the disk would be found after the cut.
#pragma once

#include <map>
#include <set>
#include <string>

#include "host/disk_steps.h"

namespace vorobsl::testing {

class DurableDisk {
 public:
  // What the folder holds now is taken as on disk for good.
  DurableDisk() = default;

  // A step about to be taken (the observer is asked before each).
  void Before(const DiskChange& change);
  // Something written would be lost to a power cut now.
  bool Pending() const { return !names_.empty() || !bytes_.empty(); }
  // Every path touched goes back to what the disk holds for good.
  void LoseWhatIsNotDurable();

 private:
  struct Node {
    enum Kind { kAbsent, kFile, kFolder } kind = kAbsent;
    std::string bytes;
  };
  static Node Now(const std::string& path);
  // The first time a path is touched its state so far is its durable one.
  void Touch(const std::string& path);

  std::map<std::string, Node> durable_;
  // The bytes last synced of the file now at each path.
  std::map<std::string, std::string> synced_;
  // Synced while the writer still held them (Windows lets no one else read a
  // file opened for writing): read when the file is renamed, closed by then.
  std::set<std::string> syncedUnread_;
  std::set<std::string> names_;  // made, renamed or removed, folder not yet synced
  std::set<std::string> bytes_;  // written, not yet synced
};

}  // namespace vorobsl::testing
