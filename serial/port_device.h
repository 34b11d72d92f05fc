// The narrow seam between the serial logic and a concrete port.
//
// VoroSerial never sees termios, a test script or the simulator: it asks the
// installed factory for a device and drives it through these calls. Results
// follow the engine's convention: a count or 1 for success, negative codes from
// serial/result_codes.h (or a negated errno) for failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace vorobsl {

// Which part of configuring a port failed; each has its own log line.
enum class ConfigureStep { kReadSettings, kApplySettings };

class PortDevice {
 public:
  virtual ~PortDevice() = default;

  // Opens the named port for exclusive use: 1, kPortNotFound, kPortInUse,
  // kPortNoPermission, kOutOfRange (a name too long) or a negated errno.
  virtual int Open(const char* name) = 0;
  // Raw 8N1 at baud, no flow control, DTR and RTS asserted. 1 or a negative
  // code with the step that failed.
  virtual int Configure(uint32_t baud, ConfigureStep* failedStep) = 0;
  // Returns what has arrived at once; when nothing has, waits up to 100 ms for
  // the first byte. Bytes read (0 after a silent 100 ms) or a negative code;
  // the far end hanging up is kPortClosed, never an endless run of zeros.
  virtual int Read(uint8_t* destination, size_t capacity) = 0;
  // Writes everything (100 ms plus 10 ms a byte at most): bytes written or negative.
  virtual int Write(const uint8_t* source, size_t count) = 0;
  // Discards received, unread input.
  virtual void Purge() = 0;
  // 1 or a negative code. The device may be opened again afterwards.
  virtual int Close() = 0;
  // A number that names the open port in log lines (a descriptor), -1 when none.
  virtual long Id() const = 0;
};

// Makes the device VSOpen will open; each VSOpen asks for a fresh one.
using PortDeviceFactory = std::function<std::unique_ptr<PortDevice>()>;

// Installs the factory for every later VSOpen; empty restores the termios backend.
void VSSetDeviceFactory(PortDeviceFactory factory);
std::unique_ptr<PortDevice> VSMakeDevice();

}  // namespace vorobsl
