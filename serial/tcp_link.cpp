/*
 * Carries TcpLink's connect, receive, send and close over the per-platform socket calls, turning
 * system errors into the host's result codes. The system number behind a failure is kept in error_
 * through Fail. Each call except Close clears error_ first, so SystemError() speaks only of the
 * latest call. Every wait runs against a deadline that is fixed when the call starts.
 */
#include "serial/tcp_link.h"

#include "host/result_codes.h"
#include "serial/tcp_socket.h"

namespace vorobsl {

namespace {

constexpr size_t kLongestHostName = 253;

tcp::Deadline After(int ms) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

}  // namespace

int TcpLink::Connect(const std::string& host, const std::string& port, int timeoutMs) {
  // Connecting again first drops any earlier socket.
  Close();
  error_ = 0;
  int error = 0;
  // A name longer than DNS allows names no host, whatever the resolver says.
  if (host.size() > kLongestHostName) return Fail(0, kPortNotFound);
  const PortId s = tcp::Connect(host, port, After(timeoutMs), &error);
  if (s == kNoPortId) {
    // An error of 0 (the name did not resolve) is not out of resources, so it gives kPortNotFound.
    return Fail(error, tcp::OutOfResources(error) ? kOutOfMemory : kPortNotFound);
  }
  socket_ = s;
  return 1;
}

int TcpLink::Receive(uint8_t* destination, size_t capacity, int waitMs) {
  error_ = 0;
  if (socket_ == kNoPortId) return kPortClosed;
  // One deadline for the whole call, so every wait after a would-block shares the same waitMs.
  const tcp::Deadline deadline = After(waitMs);
  for (;;) {
    const long n = tcp::Receive(socket_, destination, capacity);
    if (n > 0) return static_cast<int>(n);
    // recv returning 0 is the far end's orderly close, logged as kClosedByPeer.
    if (n == 0) return Fail(tcp::kClosedByPeer, kPortClosed);
    // An error of 0 means the receive would only have blocked, so the loop waits for data.
    if (const int error = tcp::LastError(); error != 0) return Fail(error, kPortClosed);
    const int ready = tcp::Wait(socket_, false, deadline);
    if (ready < 0) return Fail(tcp::LastError(), kPortClosed);
    // The wait ran out with nothing received: 0, not a failure.
    if (ready == 0) return 0;
  }
}

int TcpLink::Send(const uint8_t* source, size_t count, int timeoutMs) {
  error_ = 0;
  if (socket_ == kNoPortId) return kPortClosed;
  const tcp::Deadline deadline = After(timeoutMs);
  size_t done = 0;
  while (done < count) {
    const long n = tcp::Send(socket_, source + done, count - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (const int error = tcp::LastError(); error != 0) return Fail(error, kPortClosed);
    // On a write time-out the count sent so far is returned, which may be less than count.
    if (tcp::Wait(socket_, true, deadline) <= 0) break;  // the write time-out
  }
  return static_cast<int>(done);
}

int TcpLink::Close() {
  if (socket_ == kNoPortId) return 0;
  tcp::Close(socket_);
  socket_ = kNoPortId;
  return 1;
}

}  // namespace vorobsl
