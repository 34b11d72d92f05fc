// The narrow seam between the serial logic and a concrete port.
//
// VoroSerial never sees termios, a test script or the simulator: it asks its
// context's factory (serial/engine_context.h) for a device and drives it through these calls.
// Results follow the engine's convention: a count or 1 for success, negative codes from
// host/result_codes.h (or a negated errno) for failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vorobsl {

// The system's name for an open port: a descriptor here, a HANDLE on Windows.
// Both fit a pointer-sized integer, and both systems' "none" reads as -1.
using PortId = std::intptr_t;
inline constexpr PortId kNoPortId = -1;

// The room for a port's name in an enumerated port's record (comm_port_enum.h).
// A port is opened by its name whatever its length: the system refuses what it cannot take.
inline constexpr size_t kPortNameLimit = 60;

// Which part of configuring a port failed; each has its own log line.
// How long a read waits for the first byte when nothing has arrived: every
// port device, local or across a network, keeps the same pace.
constexpr int kFirstByteWaitMs = 100;

enum class ConfigureStep { kReadSettings, kApplySettings, kSetTimeouts, kServerLine };

class PortDevice {
 public:
  virtual ~PortDevice() = default;

  // Opens the named port for exclusive use: 1, kPortNotFound (also a name
  // too long to be any port's), kPortInUse, kPortNoPermission, kOutOfMemory
  // (the system is out of memory or of open files), or kNotSerialPort for a
  // refusal with no code of its own.
  virtual int Open(const char* name) = 0;
  // Asks the driver for input and output queues of bytes each: 1, or a
  // negative code that the caller logs and lives with (the driver keeps its
  // own queues). Systems whose drivers size their own queues have nothing to do.
  virtual int SizeQueues(size_t /*bytes*/) { return 1; }
  // Raw 8N1 at baud, no flow control, DTR and RTS asserted, the read and
  // write time-outs below, line errors cleared. 1 or a negative code with the
  // step that failed.
  virtual int Configure(uint32_t baud, ConfigureStep* failedStep) = 0;
  // Returns what has arrived at once; when nothing has, waits up to
  // kFirstByteWaitMs for the first byte. Bytes read (0 after a silent wait) or a negative code;
  // the far end hanging up is kPortClosed, never an endless run of zeros.
  virtual int Read(uint8_t* destination, size_t capacity) = 0;
  // Writes everything (100 ms plus 10 ms a byte at most): bytes written or negative.
  virtual int Write(const uint8_t* source, size_t count) = 0;
  // Discards received, unread input.
  virtual void Purge() = 0;
  // 1 or a negative code. The device may be opened again afterwards.
  virtual int Close() = 0;
  // What names the open port in log lines: kNoPortId when none is open.
  virtual PortId Id() const = 0;
  // The system's error number behind the last failure, which the log lines
  // quote; 0 when that failure came from no system call.
  virtual int SystemError() const { return 0; }
};

// Makes the device VSOpen will open; each VSOpen asks for a fresh one.
using PortDeviceFactory = std::function<std::unique_ptr<PortDevice>()>;

// This machine's serial port device (one per platform file).
std::unique_ptr<PortDevice> MakeSystemPortDevice();

// What names the port whatever the spelling, for telling whether two names
// are one port: a link such as /dev/serial/by-id/... and the device it points
// at give the same text. A name that names nothing comes back as it is.
std::string SystemPortIdentity(const std::string& name);

// The name that keeps naming the same adapter when it comes back under
// another number: on Linux the udev link in stableFolder that leads to the
// device name opens, where there is one; otherwise (and on Windows, whose COM
// names stay with the adapter) the name as it is.
std::string StablePortName(const std::string& name,
                           const std::string& stableFolder = "/dev/serial/by-id");

// The device that opens name: factory's when there is one; else a network
// port for "socket://" and "rfc2217://" names (serial/network_port.h), the
// system's serial port for the rest.
std::unique_ptr<PortDevice> VSMakeDevice(const PortDeviceFactory& factory, const char* name);

}  // namespace vorobsl
