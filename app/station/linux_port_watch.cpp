// The station's watch on Linux: inotify on the folder of port links, which
// says at once when a link is made or removed, and a rescan every second as
// the safety net (an event lost to a full queue, a folder made or removed:
// udev removes /dev/serial/by-id with the last adapter).
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>

#include "app/station/port_watch.h"

namespace vorobsl {

namespace {

constexpr std::chrono::milliseconds kRescan{1000};
constexpr uint32_t kEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

class LinuxPortWatch final : public PortWatch {
 public:
  explicit LinuxPortWatch(std::string folder)
      : folder_(std::move(folder)),
        inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
        wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~LinuxPortWatch() override {
    if (inotify_ >= 0) close(inotify_);
    if (wake_ >= 0) close(wake_);
  }
  LinuxPortWatch(const LinuxPortWatch&) = delete;
  LinuxPortWatch& operator=(const LinuxPortWatch&) = delete;

  std::vector<WatchedPort> Ports() override {
    // Watched before it is read: a link made in between is not missed.
    if (watch_ < 0 && inotify_ >= 0) watch_ = inotify_add_watch(inotify_, folder_.c_str(), kEvents);
    lastScan_ = Clock::now();
    std::vector<WatchedPort> ports = PortsInFolder(folder_);
    for (WatchedPort& port : ports)
      port.departures = departures_[std::filesystem::path(port.name).filename().string()];
    return ports;
  }

  bool Wait(uint32_t timeoutMs) override {
    const auto due = lastScan_ + kRescan;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
    if (left.count() <= 0) return true;
    const int wait = static_cast<int>(std::min<int64_t>(timeoutMs, left.count()));
    pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}};
    const int ready = poll(fds, 2, wait);
    if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
      uint64_t count = 0;
      (void)!read(wake_, &count, sizeof count);
      return false;
    }
    if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
      Drain();
      return true;
    }
    return Clock::now() >= due;
  }

  void Wake() override {
    const uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
  }

 private:
  using Clock = std::chrono::steady_clock;

  // Reads the events waiting: the folder is read again whatever they are, but
  // a name removed is counted. The folder gone or moved, its watch goes;
  // Ports() makes another.
  void Drain() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = read(inotify_, buffer, sizeof buffer);
      if (n <= 0) return;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if ((event->mask & (IN_DELETE | IN_MOVED_FROM)) != 0 && event->len > 0) {
          ++departures_[event->name];
        }
        if ((event->mask & IN_MOVE_SELF) != 0 && watch_ >= 0) inotify_rm_watch(inotify_, watch_);
        if ((event->mask & (IN_IGNORED | IN_MOVE_SELF)) != 0) watch_ = -1;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

  const std::string folder_;
  const int inotify_;
  const int wake_;
  int watch_ = -1;
  Clock::time_point lastScan_{};
  std::map<std::string, uint32_t> departures_;  // by the link's name in the folder
};

}  // namespace

std::unique_ptr<PortWatch> MakeSystemPortWatch(const std::string& folder) {
  return std::make_unique<LinuxPortWatch>(folder.empty() ? SystemWatchFolder() : folder);
}

std::string SystemWatchFolder() {
  return "/dev/serial/by-id";
}

const char* SystemWatchHelp() {
  return "the folder of port links to watch (default: /dev/serial/by-id, where udev names each "
         "USB adapter after its own serial number); Linux only: on Windows the station watches "
         "the USB adapters among the COM ports";
}

}  // namespace vorobsl
