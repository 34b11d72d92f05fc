// The Windows backend of PortDevice: a comm device opened as "\\.\COMn".
#pragma once

#include <cstdint>

#include "serial/port_device.h"

namespace vorobsl {

// What a system error means to the layers above. Opening: the port does not
// exist (kPortNotFound), another program holds it (kPortInUse), or any other
// refusal, no port to use (kNotSerialPort: never a negated number that reads
// as one of the engine's codes). Once open, an invalid handle or a device that
// went away (a USB adapter pulled out) is a closed port; other errors come
// negated. The log lines quote the system's number either way.
int Win32OpenError(uint32_t error);
int Win32IoError(uint32_t error);

class Win32Port final : public PortDevice {
 public:
  Win32Port() = default;
  ~Win32Port() override;
  Win32Port(const Win32Port&) = delete;
  Win32Port& operator=(const Win32Port&) = delete;

  int Open(const char* name) override;
  int SizeQueues(size_t bytes) override;
  int Configure(uint32_t baud, ConfigureStep* failedStep) override;
  int Read(uint8_t* destination, size_t capacity) override;
  int Write(const uint8_t* source, size_t count) override;
  void Purge() override;
  int Close() override;
  PortId Id() const override { return handle_; }
  int SystemError() const override { return static_cast<int>(error_); }

 private:
  // Notes the system's error behind a failure and returns its code.
  int Fail(uint32_t error, int code);
  // The same for the last system call's error, once the port is open.
  int LastIoError();
  // Bytes received and waiting in the driver's queue: 1, or the failure's code.
  int Queued(unsigned long* bytes);

  PortId handle_ = kNoPortId;  // a HANDLE; INVALID_HANDLE_VALUE reads as kNoPortId
  uint32_t error_ = 0;
};

}  // namespace vorobsl
