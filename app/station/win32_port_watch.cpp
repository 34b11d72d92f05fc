// The station's watch on Windows: the comm ports' list read again each
// second (a device-arrival notification needs a window; the list costs a few
// milliseconds), or a folder of port links read as often.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/station/port_watch.h"
#include "serial/port_source.h"

namespace vorobsl {

namespace {

constexpr std::chrono::milliseconds kRescan{1000};

class Win32PortWatch final : public PortWatch {
 public:
  explicit Win32PortWatch(std::string folder) : folder_(std::move(folder)) {}

  std::vector<WatchedPort> Ports() override {
    lastScan_ = Clock::now();
    if (!folder_.empty()) return PortsInFolder(folder_);
    std::vector<PortCandidate> listed;
    source_->List(&listed);
    std::vector<WatchedPort> ports;
    for (const PortCandidate& port : listed)
      ports.push_back({port.name, ""});
    return ports;
  }

  bool Wait(uint32_t timeoutMs) override {
    const auto due = lastScan_ + kRescan;
    std::unique_lock<std::mutex> hold(lock_);
    const auto until = std::min(due, Clock::now() + std::chrono::milliseconds(timeoutMs));
    const bool woken = wake_.wait_until(hold, until, [this] { return woken_; });
    woken_ = false;
    return !woken && Clock::now() >= due;
  }

  void Wake() override {
    const std::lock_guard<std::mutex> hold(lock_);
    woken_ = true;
    wake_.notify_all();
  }

 private:
  using Clock = std::chrono::steady_clock;

  const std::string folder_;
  const std::unique_ptr<PortSource> source_ = MakeSystemPortSource();
  Clock::time_point lastScan_{};
  std::mutex lock_;
  std::condition_variable wake_;
  bool woken_ = false;
};

}  // namespace

std::unique_ptr<PortWatch> MakeSystemPortWatch(const std::string& folder) {
  return std::make_unique<Win32PortWatch>(folder);
}

std::string SystemWatchFolder() {
  return "";
}

const char* SystemWatchHelp() {
  return "a folder of port links to watch in place of the comm ports' list";
}

}  // namespace vorobsl
