/*
 * Carries out the VS* calls on a VoroSerial record. VSOpen builds a device through VSMakeDevice,
 * then opens, sizes and configures it. VSWait reads into the record's readBuffer until a
 * terminator or the time-out. VSRead hands over that buffer and then reads more straight from the
 * device. The handle is null before an open and after VSClose; after a failed open it holds a
 * FailedOpenDevice, so VSIsOpen is false while VSWrite and VSWait still find a handle and get
 * kPortClosed. answerComplete links VSWait to VSRead, stopping a device read once a whole answer
 * has been handed over.
 */
#include "serial/voro_serial.h"

#include <cstring>
#include <new>

#include "host/result_codes.h"
#include "host/wait.h"
#include "log/voro_log.h"

namespace vorobsl {

namespace {

constexpr const char* kModule = "VoroSerial";

// Passes this many reads without pause before long waits start to back off.
constexpr int kQuickPasses = 7;
// Used only when the time-out is above kBackOffAboveMs.
constexpr uint32_t kBackOffMs = 200;
constexpr uint32_t kBackOffAboveMs = 1000;

// What a record holds after a failed open, as an invalid handle: no id, and
// every operation on it fails the way it would on such a handle.
class FailedOpenDevice final : public PortDevice {
 public:
  int Open(const char*) override { return kPortClosed; }
  // Reports the first step as failed, so a configure on this device logs as a read of the
  // settings.
  int Configure(uint32_t, ConfigureStep* failedStep) override {
    *failedStep = ConfigureStep::kReadSettings;
    return kPortClosed;
  }
  int Read(uint8_t*, size_t) override { return kPortClosed; }
  int Write(const uint8_t*, size_t) override { return kPortClosed; }
  void Purge() override {}
  int Close() override { return kPortClosed; }
  PortId Id() const override { return kNoPortId; }
};

// What "(error %d)" quotes: the system's own error number where the device
// knows it, else the code the failure was reported as.
int LoggedError(const PortDevice& device, int r) {
  const int error = device.SystemError();
  // Result codes are negative, so a code such as kPortClosed is quoted as a positive number.
  return error != 0 ? error : -r;
}

const char* ConfigureFailure(ConfigureStep step) {
  switch (step) {
    case ConfigureStep::kReadSettings:
      return "VSOpen failed to retreive DCB on comm port (error %d)";
    case ConfigureStep::kApplySettings:
      return "VSOpen failed to apply DCB on comm port (error %d)";
    case ConfigureStep::kSetTimeouts:
      return "VSOpen failed to set timeouts on comm port (error %d)";
    case ConfigureStep::kServerLine:
      return "VSOpen: the device server keeps its own line settings (%d baud; 0: another "
             "framing)";
  }
  return "VSOpen failed to configure comm port (error %d)";
}

}  // namespace

VoroSerial::~VoroSerial() {
  // Only a device with a real id is closed; a FailedOpenDevice or null handle is left alone.
  if (VSIsOpen(this)) handle->Close();
}

bool VSIsOpen(const VoroSerial* port) {
  return port->handle && port->handle->Id() != kNoPortId;
}

int VSOpen(VoroSerial* port, const char* name, uint32_t baud) {
  const VoroLog& log = port->log;
  // Any handle, even a failed open's, is dropped before opening again; VSClose closes it only when
  // it is really open.
  if (port->handle) {
    log.Write(VoroLog::kTraces, kModule, "VSOpen found port \"%lld\" already open",
              static_cast<long long>(port->handle->Id()));
    VSClose(port);
    port->handle.reset();
    // A port left open is a slip to recover from, no pause of the sequence's own.
    HostWait(port->context.clock, 100);
  }
  port->path = name != nullptr ? name : "";
  const std::string& path = port->path;
  // A name longer than kPortNameMax keeps its tail behind "...", so the shown name is exactly
  // kPortNameMax characters and the distinguishing end of a long by-id path survives.
  const std::string shown =
      path.size() <= kPortNameMax ? path : "..." + path.substr(path.size() - (kPortNameMax - 3));
  std::strncpy(port->name, shown.c_str(), kPortNameMax);
  // strncpy writes no terminator when the source fills all kPortNameMax bytes.
  port->name[kPortNameMax] = '\0';

  std::unique_ptr<PortDevice> device = VSMakeDevice(port->context.devices, path.c_str());
  int r = device->Open(path.c_str());
  if (r < 0) {
    log.Write(VoroLog::kErrors, port->name, "VSOpen failed to open comm port (error %d)",
              LoggedError(*device, r));
    // Left in place so later calls fail as on an invalid handle instead of finding no port.
    port->handle = std::make_unique<FailedOpenDevice>();
    return r;
  }
  port->handle = std::move(device);
  r = port->handle->SizeQueues(kReadBufferSize);
  // A queue size the device refuses is only traced; the open goes on.
  if (r < 0) {
    log.Write(VoroLog::kTraces, port->name,
              "VSOpen failed to set buffer size on comm port (error %d)",
              LoggedError(*port->handle, r));
  }

  // A baud of 0 means 9600.
  const uint32_t rate = baud != 0 ? baud : 9600;
  port->baud = rate;
  ConfigureStep failedStep = ConfigureStep::kReadSettings;
  r = port->handle->Configure(rate, &failedStep);
  if (r < 0) {
    log.Write(VoroLog::kErrors, port->name, ConfigureFailure(failedStep),
              LoggedError(*port->handle, r));
    // The opened device stays in handle, so the port still counts as open and VSClose must close
    // it.
    return r;
  }

  if (port->readBuffer == nullptr) {
    // Allocated once and kept across opens; nothrow so a failed allocation returns kOutOfMemory
    // instead of throwing.
    port->readBuffer.reset(new (std::nothrow) char[kReadBufferSize]);
    if (port->readBuffer == nullptr) return kOutOfMemory;
  }
  // Zeroed so VSRead finds no leftover answer from an earlier open.
  std::memset(port->readBuffer.get(), 0, kReadBufferSize);
  port->answerComplete = false;
  log.Write(VoroLog::kVerbose, port->name,
            "VSOpen successfully opened and configured comm port at %u baud", rate);
  return 1;
}

int VSClose(VoroSerial* port) {
  if (!VSIsOpen(port)) return 0;
  const int r = port->handle->Close();
  const int error = LoggedError(*port->handle, r);
  port->handle.reset();
  if (r < 0) {
    port->log.Write(VoroLog::kErrors, port->name, "VSClose failed to close comm port (error %d)",
                    error);
    return r;
  }
  port->log.Write(VoroLog::kVerbose, port->name, "VSClose closed comm port");
  return 1;
}

int VSWrite(VoroSerial* port, const void* bytes, size_t count, size_t* written) {
  if (written != nullptr) *written = 0;
  if (!port->handle) {
    port->log.Write(VoroLog::kErrors, kModule, "VSWrite tried to write to a closed port");
    return kPortClosed;
  }
  const int r = port->handle->Write(static_cast<const uint8_t*>(bytes), count);
  if (r < 0) {
    port->log.Write(VoroLog::kErrors, port->name, "VSWrite WriteFile failed (error %d)",
                    LoggedError(*port->handle, r));
    return r;
  }
  if (written != nullptr) *written = static_cast<size_t>(r);
  port->tally.written += static_cast<uint64_t>(r);
  port->log.Write(VoroLog::kTraces, port->name, "VSWrite wrote %d bytes", r);
  return r;
}

int VSWait(VoroSerial* port, uint32_t timeoutMs, char terminator) {
  const VoroLog& log = port->log;
  HostClock& clock = port->context.clock;
  if (!port->handle) {
    log.Write(VoroLog::kErrors, kModule, "VSWait tried to operate on a closed port");
    return kPortClosed;
  }
  if (port->readBuffer == nullptr) return kOutOfMemory;
  // Without a precise clock the port is not read at all: the full time-out passes and 0 is
  // returned.
  if (!clock.Precise()) {
    HostWait(clock, timeoutMs);
    port->answerComplete = false;
    log.Write(VoroLog::kErrors, port->name, "VSWait forced to wait msTimeout (%u ms)", timeoutMs);
    return 0;
  }

  const uint32_t start = clock.Milliseconds();
  // Each wait collects from the buffer's first byte, so a terminator left from
  // an earlier answer is never found again.
  size_t collected = 0;
  for (int pass = 1;; ++pass) {
    // One byte is kept free for the '\0' written after the collected bytes.
    const size_t room = kReadBufferSize - 1 - collected;
    int r = 0;
    if (room > 0) {
      r = port->handle->Read(reinterpret_cast<uint8_t*>(port->readBuffer.get()) + collected, room);
    } else {
      HostWait(clock,
               100);  // a full buffer takes nothing more: let the time-out run without spinning
    }
    if (r < 0) {
      log.Write(VoroLog::kErrors, port->name, "VSWait ReadFile failed (error %d)",
                LoggedError(*port->handle, r));
      return r;
    }
    const uint32_t elapsed = clock.Milliseconds() - start;
    if (r > 0) {
      port->tally.read += static_cast<uint64_t>(r);
      collected += static_cast<size_t>(r);
      // Terminated so VSRead can take the collected text with strlen.
      port->readBuffer[collected] = '\0';
      if (std::memchr(port->readBuffer.get(), terminator, collected) != nullptr) {
        port->answerComplete = true;
        log.Write(VoroLog::kTraces, port->name, "VSWait found '%c' in %u ms", terminator, elapsed);
        // Returned as unsigned char so a terminator such as 0xFF gives 255, not a negative value
        // that would read as a failure.
        return static_cast<unsigned char>(terminator);
      }
    }
    // Checked after the read, so a terminator in the last read still wins; unsigned subtraction
    // keeps elapsed right across a clock wrap.
    if (elapsed > timeoutMs) {
      log.Write(VoroLog::kTraces, port->name,
                "VSWait read %zu bytes, but never found '%c' in %u ms", collected, terminator,
                elapsed);
      return 0;
    }
    // Seven quick passes catch a fast answer; after them a long wait backs off
    // so a slow instrument costs no CPU.
    if (pass >= kQuickPasses && timeoutMs > kBackOffAboveMs) HostWait(clock, kBackOffMs);
  }
}

int VSRead(VoroSerial* port, void* destination, size_t capacity, size_t* got) {
  *got = 0;
  if (port->readBuffer == nullptr) return kOutOfMemory;
  char* out = static_cast<char*>(destination);
  if (port->readBuffer[0] != '\0') {
    size_t length = std::strlen(port->readBuffer.get());
    // A buffered answer longer than the caller's room is cut; marking it complete keeps the device
    // from being read on top of it.
    if (length > capacity) {
      length = capacity;
      port->answerComplete = true;
    }
    std::memcpy(out, port->readBuffer.get(), length);
    *got = length;
    // Cleared so the same bytes are never handed over twice; any part cut above is dropped.
    port->readBuffer[0] = '\0';
    port->log.Write(VoroLog::kTraces, port->name, "VSRead read %zu bytes from gReadBuffer", length);
  }
  // After a complete answer only the buffered bytes are returned, and the mark is used up.
  if (port->answerComplete) {
    port->answerComplete = false;
    return static_cast<int>(*got);
  }
  if (!port->handle) {
    port->log.Write(VoroLog::kErrors, kModule, "VSRead tried to read from a closed port");
    return kPortClosed;
  }
  // A destination already filled from the buffer needs no device read.
  if (*got == capacity) return static_cast<int>(*got);
  // Device bytes go right after those taken from the buffer.
  const int r = port->handle->Read(reinterpret_cast<uint8_t*>(out) + *got, capacity - *got);
  if (r < 0) {
    port->log.Write(VoroLog::kErrors, port->name, "VSRead ReadFile failed (error %d)",
                    LoggedError(*port->handle, r));
    return r;
  }
  *got += static_cast<size_t>(r);
  port->tally.read += static_cast<uint64_t>(r);
  port->log.Write(VoroLog::kTraces, port->name, "VSRead read %zu btyes", *got);
  return static_cast<int>(*got);
}

int VSPurge(VoroSerial* port, int mode) {
  // Only mode 1 purges the device as well; every mode empties the local buffer and returns 0.
  if (mode == 1 && port->handle) port->handle->Purge();
  if (port->readBuffer != nullptr) port->readBuffer[0] = '\0';
  return 0;
}

int VSHostBaud(VoroSerial* port, uint32_t baud) {
  // The rate already set is not applied again.
  if (baud == port->baud) return 0;
  // An empty name means VSOpen never ran on this record.
  if (port->name[0] == '\0') return kNoPortName;
  ConfigureStep failedStep = ConfigureStep::kReadSettings;
  const int r = port->handle ? port->handle->Configure(baud, &failedStep) : kPortClosed;
  if (r < 0) {
    port->log.Write(VoroLog::kErrors, port->name,
                    "VSHostBaud failed to apply new baud rate \"%u\" (error %d)", baud,
                    port->handle ? LoggedError(*port->handle, r) : -r);
    return r;
  }
  // Recorded only after the device took the new rate.
  port->baud = baud;
  return 1;
}

}  // namespace vorobsl
