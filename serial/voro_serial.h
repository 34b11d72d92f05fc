// VoroSerial: the record of one comm port and the operations on it.
//
// Solum_Protocol and VoroBSLHost both begin with this record, so one set of
// operations serves the logger protocol and the bootloader. The usual
// transaction above this layer is VSPurge, VSWrite, VSWait for a terminator,
// then VSRead of the answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "serial/engine_context.h"
#include "serial/port_device.h"

namespace vorobsl {

class VoroLog;

inline constexpr size_t kReadBufferSize = 2048;
// The record's name for the log: a longer port name keeps its end there.
inline constexpr size_t kPortNameSize = 68;
inline constexpr size_t kPortNameMax = 64;  // characters copied into name

// Bytes a port record has carried each way, for the wire-time accounting.
// Input a purge threw away unread is not counted.
struct LineTally {
  uint64_t written = 0;
  uint64_t read = 0;
};

struct VoroSerial {
  const VoroLog& log;  // not owned
  // The work's clock, devices and stop (not owned): its owner's, which
  // outlives the record.
  EngineContext& context;
  // Null when closed. After a failed open it holds a device that is not open
  // (as an invalid handle would): VSClose sees "not open", the others get -21.
  std::unique_ptr<PortDevice> handle;
  uint32_t baud = 0;
  // The port as the user named it, whatever its length: what VSOpen opens
  // (udev's stable names, /dev/serial/by-id/..., run past 100 characters).
  std::string path;
  // The module text of most log lines: the name, or its last characters
  // after "..." when it is longer than kPortNameMax.
  char name[kPortNameSize] = {};
  // The receive buffer, kReadBufferSize bytes: VSWait collects an answer here,
  // zero-terminated, and VSRead hands it to the caller. Made by the first
  // VSOpen (or sooner by an owner that wants it from the start) and kept
  // with the record, so no command allocates.
  std::unique_ptr<char[]> readBuffer;
  // The buffered text is a whole answer (terminator seen, or cut to the
  // caller's capacity): the next VSRead must not go to the port.
  bool answerComplete = false;
  // Kept over every open and close: callers take differences.
  LineTally tally;

  VoroSerial(const VoroLog& portLog, EngineContext& portContext)
      : log(portLog), context(portContext) {}
  ~VoroSerial();
  VoroSerial(const VoroSerial&) = delete;
  VoroSerial& operator=(const VoroSerial&) = delete;
};

// True while the record holds a port that is open.
bool VSIsOpen(const VoroSerial* port);

// 1 when open and configured at baud (0 means 9600); kOutOfMemory; or the
// failing step's code. After a configuration failure the port stays open in
// the record until the next VSOpen or VSClose.
int VSOpen(VoroSerial* port, const char* name, uint32_t baud);
// 1 closed; 0 when not open; negative when closing failed.
int VSClose(VoroSerial* port);
// The count written; kPortClosed; negative code.
int VSWrite(VoroSerial* port, const void* bytes, size_t count, size_t* written);
// The terminator (positive) once it arrived; 0 when timeoutMs passed first, the
// partial answer staying buffered for VSRead; kPortClosed; kOutOfMemory; negative code.
int VSWait(VoroSerial* port, uint32_t timeoutMs, char terminator);
// Bytes copied to destination (not zero-terminated, so it must hold capacity + 1
// for the caller's terminator); kPortClosed; kOutOfMemory; negative code.
int VSRead(VoroSerial* port, void* destination, size_t capacity, size_t* got);
// mode 1 discards received input at the port; every mode empties the read buffer. Always 0.
int VSPurge(VoroSerial* port, int mode);
// 0 when already at baud; 1 when changed; kNoPortName; negative code.
int VSHostBaud(VoroSerial* port, uint32_t baud);

}  // namespace vorobsl
