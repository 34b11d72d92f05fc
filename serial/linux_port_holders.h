// Who else holds a serial port. Exclusive opening keeps out only the programs
// that lock the port themselves; a terminal program or a script with a plain
// open (and anything running as root) is found here instead.
#pragma once

#include <string>

namespace vorobsl {

// Where terminal programs leave their UUCP lock files ("LCK..ttyUSB0").
inline constexpr const char* kUucpLockDir = "/var/lock";

// True when another process has the device open as fd is (found through
// /proc/<pid>/fd), or a lock file in lockDir names the port, by path's own
// name or its device's, and holds the pid of a live process other than ours.
// Processes whose descriptors we may not see are not found. A process that
// holds the master of the pseudo-terminal fd is the slave of (its fdinfo's
// "tty-index") is the port's far end, not a competitor, even where it keeps
// the slave open too, as socat and openpty() emulators do.
bool PortHeldElsewhere(int fd, const std::string& path, const std::string& lockDir);

}  // namespace vorobsl
