// Where the station sees ports come and go: on Linux a folder of port links
// (udev's /dev/serial/by-id, named after each USB adapter's own serial
// number, or any folder of links to devices or pseudo-terminals); on Windows
// the USB adapters among the system's comm ports. One file per platform
// (linux_port_watch.cpp, win32_port_watch.cpp) behind this.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorobsl {

struct WatchedPort {
  std::string name;    // what an update opens: the link's path, or "COM5"
  std::string device;  // where the link leads ("/dev/ttyUSB0"); empty when name is no link
  // How often the watch saw this name go: back under the same name and
  // device between two looks, it is still another plug.
  uint32_t departures = 0;
  bool operator==(const WatchedPort&) const = default;
};

class PortWatch {
 public:
  virtual ~PortWatch() = default;
  // The ports there now, in name order. A link that leads nowhere is none.
  virtual std::vector<WatchedPort> Ports() = 0;
  // Waits up to timeoutMs: true when the ports may have changed since the
  // last Ports() (a change was seen, or the rescan that is the safety net is
  // due), false after Wake() or when the time ran out quietly.
  virtual bool Wait(uint32_t timeoutMs) = 0;
  // Ends a Wait at once; from any thread.
  virtual void Wake() = 0;
};

// This platform's watch of folder; empty: SystemWatchFolder(). Where
// SystemWatchHelp() is null the system's own watch is made whatever folder says.
std::unique_ptr<PortWatch> MakeSystemPortWatch(const std::string& folder);
// Where the station looks unless told: "/dev/serial/by-id" on Linux, empty
// (the comm ports' list) on Windows.
std::string SystemWatchFolder();
// What --watch takes here, for help texts; null where the station watches
// no folder (Windows), so no --watch is offered.
const char* SystemWatchHelp();

// The entries of a folder of port links as ports, in name order: each link
// that leads to something, with where it leads (the folder scan both
// platforms' watches make).
std::vector<WatchedPort> PortsInFolder(const std::string& folder);

}  // namespace vorobsl
