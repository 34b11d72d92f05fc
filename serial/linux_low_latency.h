// Low latency for a USB serial adapter while the port is open.
//
// Such an adapter holds back an answer that does not fill its buffer until
// its latency timer runs out (16 ms on an FTDI chip unless set otherwise),
// and an update is some 190 exchanges of short answers. So the port is asked
// for low latency when it opens — the driver's ASYNC_LOW_LATENCY flag
// (TIOCSSERIAL), and the adapter's latency_timer in sysfs where it can be
// written — and whatever was there is put back when it closes. A port that
// takes neither (a pseudo-terminal, a built-in UART, no permission) is used
// as it is: this is never a reason to fail.
#pragma once

#include <string>
#include <utility>

namespace vorobsl {

// Where the kernel shows its devices; tests give a folder of their own.
inline constexpr const char* kSysfsRoot = "/sys";

class LowLatency {
 public:
  explicit LowLatency(std::string sysfsRoot = kSysfsRoot) : sysfsRoot_(std::move(sysfsRoot)) {}

  // For the port open on fd, its device at devicePath (a link is followed).
  void Ask(int fd, const std::string& devicePath);
  // What Ask changed, as it was; fd still open.
  void PutBack(int fd);

 private:
  std::string sysfsRoot_;
  bool flagSet_ = false;     // we set ASYNC_LOW_LATENCY
  std::string timerPath_;    // the latency_timer we wrote, if any
  std::string timerBefore_;  // ... and what it held
};

}  // namespace vorobsl
