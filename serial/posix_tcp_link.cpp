#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "serial/tcp_socket.h"

namespace vorobsl::tcp {

const int kClosedByPeer = ECONNRESET;

namespace {

// One address by deadline: the connected socket, or -1 with error set.
int ConnectTo(const addrinfo& address, Deadline deadline, int* error) {
  const int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                        address.ai_protocol);
  if (fd < 0) {
    *error = errno;
    return -1;
  }
  if (connect(fd, address.ai_addr, address.ai_addrlen) != 0 && errno != EINPROGRESS) {
    *error = errno;
    close(fd);
    return -1;
  }
  const int ready = Wait(fd, true, deadline);
  int soError = 0;
  socklen_t length = sizeof soError;
  if (ready <= 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) != 0 || soError != 0) {
    *error = ready == 0 ? ETIMEDOUT : soError != 0 ? soError : errno;
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

PortId Connect(const std::string& host, const std::string& port, Deadline deadline, int* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* addresses = nullptr;
  // A name that does not resolve has its own codes (EAI_*), no system error number.
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &addresses) != 0) {
    *error = 0;
    return kNoPortId;
  }
  *error = ETIMEDOUT;
  int fd = -1;
  for (const addrinfo* address = addresses; address != nullptr && fd < 0 && MsLeft(deadline) > 0;
       address = address->ai_next) {
    fd = ConnectTo(*address, deadline, error);
  }
  freeaddrinfo(addresses);
  if (fd < 0) return kNoPortId;
  // Every exchange is a few bytes waiting for an answer: send them at once.
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  return fd;
}

long Receive(PortId socket, uint8_t* destination, size_t capacity) {
  const int fd = static_cast<int>(socket);
  const ssize_t n = recv(fd, destination, capacity, 0);
  if (n > 0) {
    // A device server that leaves Nagle's rule on (ser2net does) holds a
    // small packet until the one before is acknowledged: the instrument's
    // answer after a purge's reply would wait out our delayed acknowledgement
    // (40 ms) on every command. The kernel falls back to delaying, so this is
    // said after each receipt.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
  }
  return n;
}

long Send(PortId socket, const uint8_t* source, size_t count) {
  return send(static_cast<int>(socket), source, count, MSG_NOSIGNAL);
}

bool OutOfResources(int error) {
  return error == EMFILE || error == ENFILE || error == ENOMEM || error == ENOBUFS;
}

int LastError() {
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : errno;
}

int Wait(PortId socket, bool forWrite, Deadline deadline) {
  for (;;) {
    pollfd entry{static_cast<int>(socket), static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    const int r = poll(&entry, 1, MsLeft(deadline));
    if (r >= 0 || errno != EINTR) return r > 0 ? 1 : r;
  }
}

void Close(PortId socket) {
  close(static_cast<int>(socket));
}

}  // namespace vorobsl::tcp
