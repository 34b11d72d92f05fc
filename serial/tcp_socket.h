// The system's sockets as TcpLink uses them, one file per platform
// (posix_tcp_link.cpp, win32_tcp_link.cpp). Errors are the system's numbers.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "serial/port_device.h"

namespace vorobsl::tcp {

using Deadline = std::chrono::steady_clock::time_point;

inline int MsLeft(Deadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// A non-blocking socket connected to host and port by deadline, trying each
// address the name has, set to send small writes at once; kNoPortId with
// *error set (0 when the name did not resolve).
PortId Connect(const std::string& host, const std::string& port, Deadline deadline, int* error);
// recv and send: bytes moved, 0 from Receive when the far end closed, -1 on failure.
long Receive(PortId socket, uint8_t* destination, size_t capacity);
long Send(PortId socket, const uint8_t* source, size_t count);
// After a failed Receive or Send: the error, or 0 when it would only have blocked.
int LastError();
// Waits until the socket can be read (or written): 1, 0 at deadline, -1 on failure.
int Wait(PortId socket, bool forWrite, Deadline deadline);
void Close(PortId socket);
// What a connection the far end closed is logged as.
extern const int kClosedByPeer;
// Whether error says the system ran out of descriptors or buffers.
bool OutOfResources(int error);

}  // namespace vorobsl::tcp
