/*
 * For an open port, sets the driver's low-latency flag and shortens a USB adapter's sysfs latency
 * timer. It records only what it actually changed, so PutBack on the same fd restores exactly
 * that. Neither call reports failure.
 */
#include "serial/linux_low_latency.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace vorobsl {

namespace {

// The timer's shortest setting, in milliseconds.
constexpr const char* kShortestTimer = "1";

std::string Contents(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  // A missing or unreadable file gives an empty string.
  return file ? text.str() : std::string();
}

bool Store(const std::string& path, const std::string& value) {
  std::ofstream file(path);
  file << value;
  file.flush();
  return static_cast<bool>(file);
}

}  // namespace

void LowLatency::Ask(int fd, const std::string& devicePath) {
  serial_struct line{};
  // The flag is set only when it was off, so flagSet_ marks a change made here, and PutBack leaves
  // alone a flag that was already on.
  if (ioctl(fd, TIOCGSERIAL, &line) == 0 && (line.flags & ASYNC_LOW_LATENCY) == 0) {
    line.flags |= ASYNC_LOW_LATENCY;
    flagSet_ = ioctl(fd, TIOCSSERIAL, &line) == 0;
  }
  // The usb-serial driver's own timer, under the tty's device.
  std::error_code error;
  // Following links gives the device's own name, such as ttyUSB0, which names its folder under
  // class/tty.
  const std::filesystem::path device = std::filesystem::canonical(devicePath, error);
  if (error) return;
  const std::string timer =
      sysfsRoot_ + "/class/tty/" + device.filename().string() + "/device/latency_timer";
  const std::string before = Contents(timer);
  // strtol of an empty string is 0, so a missing timer stops here; a reading of "16" goes on to be
  // shortened.
  if (std::strtol(before.c_str(), nullptr, 10) <= 1) return;  // none, unreadable, or short already
  // The path and old value are kept only after the write worked, so PutBack never writes a timer
  // it did not change.
  if (Store(timer, kShortestTimer)) {
    timerPath_ = timer;
    timerBefore_ = before;
  }
}

void LowLatency::PutBack(int fd) {
  if (flagSet_) {
    serial_struct line{};
    if (ioctl(fd, TIOCGSERIAL, &line) == 0) {
      line.flags &= ~ASYNC_LOW_LATENCY;
      ioctl(fd, TIOCSSERIAL, &line);
    }
    flagSet_ = false;
  }
  if (!timerPath_.empty()) {
    Store(timerPath_, timerBefore_);
    // Clearing makes a second PutBack do nothing.
    timerPath_.clear();
  }
}

}  // namespace vorobsl
