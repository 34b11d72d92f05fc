// The termios backend of PortDevice.
//
// A name without '/' opens /dev/<name> ("ttyUSB0"); a path such as a
// pseudo-terminal or a /dev/serial/by-id link is used as given. What opens
// must be a terminal device whose driver knows a line behind it; a port that
// another process holds, or that a live UUCP lock file names, is in use.
#pragma once

#include <string>
#include <utility>

#include "serial/port_device.h"
#include "serial/posix_port_holders.h"

namespace vorobsl {

class PosixPort final : public PortDevice {
 public:
  // lockDir is where UUCP lock files are looked for.
  explicit PosixPort(std::string lockDir = kUucpLockDir) : lockDir_(std::move(lockDir)) {}
  ~PosixPort() override;
  PosixPort(const PosixPort&) = delete;
  PosixPort& operator=(const PosixPort&) = delete;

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
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace vorobsl
