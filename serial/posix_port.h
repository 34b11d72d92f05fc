// The termios backend of PortDevice.
//
// A name without '/' opens /dev/<name> ("ttyUSB0"); a path such as a
// pseudo-terminal or a /dev/serial/by-id link is used as given.
#pragma once

#include "serial/port_device.h"

namespace vorobsl {

class PosixPort final : public PortDevice {
 public:
  PosixPort() = default;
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

 private:
  int fd_ = -1;
};

}  // namespace vorobsl
