// One TCP connection, as a network port uses it: connect with a bounded
// wait, receive with a wait for the first byte, send with a time-out. The
// system's sockets lie below it (serial/tcp_socket.h).
//
// A connection that cannot be made is kPortNotFound, as a port that is not
// there (kOutOfMemory when the system is out of descriptors or buffers); one
// the far end closed or reset is kPortClosed, as a pulled cable.
// SystemError() keeps the system's number behind a failure for the log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "serial/port_device.h"

namespace vorobsl {

class TcpLink {
 public:
  TcpLink() = default;
  ~TcpLink() { Close(); }
  TcpLink(const TcpLink&) = delete;
  TcpLink& operator=(const TcpLink&) = delete;

  // 1 once connected to host (a name or an address) and port, trying each
  // address the name has within timeoutMs in all; kPortNotFound; kOutOfMemory.
  int Connect(const std::string& host, const std::string& port, int timeoutMs);
  // Bytes received, waiting up to waitMs for the first; 0 when none came; kPortClosed.
  int Receive(uint8_t* destination, size_t capacity, int waitMs);
  // Bytes sent, all unless timeoutMs ran out first; kPortClosed.
  int Send(const uint8_t* source, size_t count, int timeoutMs);
  // 1 closed, 0 when not open.
  int Close();
  PortId Id() const { return socket_; }
  int SystemError() const { return error_; }

 private:
  int Fail(int error, int code) {
    error_ = error;
    return code;
  }

  PortId socket_ = kNoPortId;
  int error_ = 0;
};

}  // namespace vorobsl
