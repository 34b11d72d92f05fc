// A pseudo-terminal pair: the port path our code opens, and the far end the test drives.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace vorobsl::testing {

class PtyPair {
 public:
  PtyPair() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
      path_ = ptsname(master_);
    }
  }
  ~PtyPair() { CloseFarEnd(); }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool Ok() const { return master_ >= 0 && !path_.empty(); }
  // The device path a port opens, e.g. /dev/pts/7.
  const std::string& Path() const { return path_; }

  bool Send(const std::string& bytes) const {
    return write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  // Whatever the port wrote within timeoutMs, up to 4096 bytes.
  std::string Receive(int timeoutMs = 1000) const {
    std::string got;
    pollfd entry{master_, POLLIN, 0};
    while (poll(&entry, 1, got.empty() ? timeoutMs : 50) > 0) {
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }
  // Hangs up: the port sees its far end gone.
  void CloseFarEnd() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string path_;
};

}  // namespace vorobsl::testing
