// Serves one simulated instrument on a new pseudo-terminal, so the updater
// reaches it through the real termios path.
//
// The server keeps no descriptor of the terminal's port side open. While no
// process has that side open the master reports a hang-up, which the server
// takes as the port being closed (it tells the instrument, drops answers not
// yet delivered) and waits out in short sleeps rather than a busy loop; the
// first data after it means the port is open again. Time is the server's own
// monotonic clock, never the engine's host clock, so a test may run a server
// thread beside code that uses a virtual clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "sim/instrument.h"

namespace vorobsl::sim {

class PtyServer {
 public:
  explicit PtyServer(Instrument* instrument);
  ~PtyServer();
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;

  // Creates the pseudo-terminal: 1, or a negated errno.
  int Open();
  // The path the updater opens, e.g. /dev/pts/4.
  const std::string& Path() const { return path_; }
  // Serves until stop is set (looked at every 50 ms at least). afterInput runs
  // after each batch of host bytes the instrument was given.
  void Serve(const std::atomic<bool>& stop, const std::function<void()>& afterInput = {});
  // The server's clock in milliseconds.
  static uint32_t NowMs();

 private:
  struct Pending {
    uint32_t dueMs;
    char byte;
  };
  void Deliver(uint32_t nowMs);
  int MsUntilNextDue(uint32_t nowMs) const;

  Instrument* instrument_;
  int master_ = -1;
  std::string path_;
  std::deque<Pending> pending_;
  bool hungUp_ = true;
};

}  // namespace vorobsl::sim
