/*
 * Serves the instrument on a pseudo-terminal in real time. The output sink splits each answer into
 * queued bytes, each due at its own wire time. Serve loops: it writes out due bytes, polls the
 * master side, and passes what it reads to the instrument with the time it arrived before calling
 * afterInput. A hang-up counts as the port closing, and the next data as it opening again.
 */
#include "sim/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string_view>
#include <thread>

namespace vorobsl::sim {

namespace {

constexpr int kPollMs = 50;
constexpr int kHangUpBackoffMs = 10;

// True when when has come at now (unsigned times compared by their difference).
bool Due(uint32_t when, uint32_t now) {
  // Holds across the 32-bit wrap of NowMs as long as the two times lie less than about 24 days
  // apart.
  return static_cast<int32_t>(now - when) >= 0;
}

}  // namespace

PtyServer::PtyServer(Instrument* instrument) : instrument_(instrument) {
  instrument_->SetOutput([this](const SimOutput& output) {
    const uint32_t byteMicros = instrument_->Timing().byteMicros;
    for (size_t i = 0; i < output.bytes.size(); ++i) {
      // With byteMicros 1042, the fourth byte (i = 3) is due 3126 / 1000 = 3 ms after startMs,
      // truncated.
      const uint64_t offset = static_cast<uint64_t>(i) * byteMicros / 1000;
      pending_.push_back({output.startMs + static_cast<uint32_t>(offset), output.bytes[i]});
    }
  });
}

PtyServer::~PtyServer() {
  // The sink captures this, so it is removed before the server goes away.
  instrument_->SetOutput(nullptr);
  if (master_ >= 0) close(master_);
}

uint32_t PtyServer::NowMs() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // Truncated to 32 bits, so the value wraps; times are compared by their difference.
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

int PtyServer::Open() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0) return -errno;
  char name[128];
  if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name, sizeof name)) {
    return -errno;
  }
  path_ = name;
  // Raw from the start: a fresh terminal echoes, and an echo would feed the
  // instrument its own answers. The setting outlives this descriptor.
  const int port = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (port < 0) return -errno;
  termios settings{};
  const int r = tcgetattr(port, &settings);
  if (r == 0) {
    cfmakeraw(&settings);
    tcsetattr(port, TCSANOW, &settings);
  }
  close(port);
  // 1 on success, a negative errno on failure; a terminal whose settings cannot be read gives
  // -EIO.
  return r == 0 ? 1 : -EIO;
}

void PtyServer::Serve(const std::atomic<bool>& stop, const std::function<void()>& afterInput) {
  while (!stop.load()) {
    uint32_t now = NowMs();
    if (!hungUp_) Deliver(now);
    pollfd entry{master_, POLLIN, 0};
    const int ready = poll(&entry, 1, std::min(kPollMs, MsUntilNextDue(now)));
    if (ready < 0 && errno != EINTR) return;
    now = NowMs();
    if (ready > 0 && (entry.revents & POLLIN) != 0) {
      char buffer[1024];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) {
        // The first data after a hang-up opens the port again.
        if (hungUp_) {
          hungUp_ = false;
          instrument_->PortOpened(now);
        }
        instrument_->Receive(std::string_view(buffer, static_cast<size_t>(n)), now);
        if (afterInput) afterInput();
        // After input the loop goes straight back to delivering, skipping the hang-up check this
        // round.
        continue;
      }
    }
    // Once nothing holds the terminal side open, poll reports hang-up at once; the pause keeps the
    // loop from spinning, and queued answers are dropped since no one can read them.
    if (ready > 0 && (entry.revents & POLLHUP) != 0) {
      if (!hungUp_) {
        hungUp_ = true;
        pending_.clear();
        instrument_->PortClosed(now);
        if (afterInput) afterInput();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kHangUpBackoffMs));
    }
  }
}

void PtyServer::Deliver(uint32_t nowMs) {
  std::string due;
  for (const Pending& entry : pending_) {
    // Stops at the first byte not yet due, so bytes go out in queue order.
    if (!Due(entry.dueMs, nowMs)) break;
    due.push_back(entry.byte);
  }
  if (due.empty()) return;
  const ssize_t written = write(master_, due.data(), due.size());
  // A short or failed write leaves the rest queued for the next round.
  if (written > 0) pending_.erase(pending_.begin(), pending_.begin() + written);
}

int PtyServer::MsUntilNextDue(uint32_t nowMs) const {
  // Nothing queued, or no one listening, means waiting the full poll period.
  if (pending_.empty() || hungUp_) return kPollMs;
  // At least 1 ms: an answer the terminal could not take yet is retried, not spun on.
  const int32_t wait = static_cast<int32_t>(pending_.front().dueMs - nowMs);
  return std::clamp(wait, 1, kPollMs);
}

}  // namespace vorobsl::sim
