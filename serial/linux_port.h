// Linux's termios backend of PortDevice.
//
// A name without '/' opens /dev/<name> ("ttyUSB0"); a path such as a
// pseudo-terminal or a /dev/serial/by-id link is used as given. What opens
// must be a terminal device whose driver knows a line behind it; a port that
// another process holds, or that a live UUCP lock file names, is in use.
#pragma once

#include <string>
#include <utility>

#include "serial/linux_low_latency.h"
#include "serial/linux_port_holders.h"
#include "serial/port_device.h"

namespace vorobsl {

class LinuxPort final : public PortDevice {
 public:
  // lockDir is where UUCP lock files are looked for, sysfsRoot where the
  // adapter's latency timer is.
  explicit LinuxPort(std::string lockDir = kUucpLockDir, std::string sysfsRoot = kSysfsRoot)
      : lockDir_(std::move(lockDir)), latency_(std::move(sysfsRoot)) {}
  ~LinuxPort() override;
  LinuxPort(const LinuxPort&) = delete;
  LinuxPort& operator=(const LinuxPort&) = delete;

  int Open(const char* name) override;
  int Configure(uint32_t baud, ConfigureStep* failedStep) override;
  int Read(uint8_t* destination, size_t capacity) override;
  int Write(const uint8_t* source, size_t count) override;
  void Purge() override;
  int Close() override;
  PortId Id() const override { return fd_; }
  int SystemError() const override { return error_; }

 private:
  // Notes the system's error and returns the code that stands for it.
  int Fail(int error, int code);
  // The port is open on fd: is it a usable serial port, and free? 1 or a code.
  int Check(int fd, const std::string& path);

  std::string lockDir_;
  LowLatency latency_;
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace vorobsl
