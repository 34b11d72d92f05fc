/*
 * Keeps one process-wide disk observer, which HostSetDiskObserver replaces; HostDiskStep lets a
 * step through when none is set and otherwise asks it.
 */
#include "host/disk_steps.h"

#include <utility>

namespace vorobsl {

namespace {

DiskObserver& Observer() {
  // A function-local static is constructed on first use, whatever the order of static
  // initialization.
  static DiskObserver observer;
  return observer;
}

}  // namespace

void HostSetDiskObserver(DiskObserver observer) {
  Observer() = std::move(observer);
}

bool HostDiskStep(DiskStep step, const std::string& path, const std::string& from) {
  const DiskObserver& observer = Observer();
  return !observer || observer(DiskChange{step, path, from});
}

}  // namespace vorobsl
