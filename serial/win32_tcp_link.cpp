// winsock2.h before windows.h, which would bring in the old winsock.h, and
// before the headers that build on it.
#include <winsock2.h>

#include <ws2tcpip.h>

#include <mstcpip.h>

#include "serial/tcp_socket.h"

namespace vorobsl::tcp {

const int kClosedByPeer = WSAECONNRESET;

namespace {

SOCKET AsSocket(PortId socket) {
  return static_cast<SOCKET>(socket);
}

// Winsock must be started once in the program before its first call.
bool WinsockStarted() {
  static const bool started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

// One address by deadline: the connected socket, or INVALID_SOCKET with error set.
SOCKET ConnectTo(const addrinfo& address, Deadline deadline, int* error) {
  const SOCKET s = socket(address.ai_family, address.ai_socktype, address.ai_protocol);
  if (s == INVALID_SOCKET) {
    *error = WSAGetLastError();
    return INVALID_SOCKET;
  }
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  if (connect(s, address.ai_addr, static_cast<int>(address.ai_addrlen)) != 0 &&
      WSAGetLastError() != WSAEWOULDBLOCK) {
    *error = WSAGetLastError();
    closesocket(s);
    return INVALID_SOCKET;
  }
  const int ready = Wait(static_cast<PortId>(s), true, deadline);
  int soError = 0;
  int length = sizeof soError;
  getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &length);
  if (ready <= 0 || soError != 0) {
    *error = ready == 0 ? WSAETIMEDOUT : soError != 0 ? soError : WSAGetLastError();
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

}  // namespace

PortId Connect(const std::string& host, const std::string& port, Deadline deadline, int* error) {
  if (!WinsockStarted()) {
    *error = WSASYSNOTREADY;
    return kNoPortId;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* addresses = nullptr;
  if (const int r = getaddrinfo(host.c_str(), port.c_str(), &hints, &addresses); r != 0) {
    *error = r;  // a WSA error number here
    return kNoPortId;
  }
  *error = WSAETIMEDOUT;
  SOCKET s = INVALID_SOCKET;
  for (const addrinfo* address = addresses;
       address != nullptr && s == INVALID_SOCKET && MsLeft(deadline) > 0;
       address = address->ai_next) {
    s = ConnectTo(*address, deadline, error);
  }
  freeaddrinfo(addresses);
  if (s == INVALID_SOCKET) return kNoPortId;
  // Every exchange is a few bytes waiting for an answer: send them at once.
  const BOOL on = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on), sizeof on);
  // A device server that leaves Nagle's rule on (ser2net does) holds a small
  // packet until the one before is acknowledged: the instrument's answer after
  // a purge's reply would wait out our delayed acknowledgement (up to 200 ms
  // here) on every command. Where the system cannot, it stays as it was.
  DWORD everySegment = 1;
  DWORD returned = 0;
  WSAIoctl(s, SIO_TCP_SET_ACK_FREQUENCY, &everySegment, sizeof everySegment, nullptr, 0, &returned,
           nullptr, nullptr);
  return static_cast<PortId>(s);
}

long Receive(PortId socket, uint8_t* destination, size_t capacity) {
  return recv(AsSocket(socket), reinterpret_cast<char*>(destination), static_cast<int>(capacity),
              0);
}

long Send(PortId socket, const uint8_t* source, size_t count) {
  return send(AsSocket(socket), reinterpret_cast<const char*>(source), static_cast<int>(count), 0);
}

bool OutOfResources(int error) {
  return error == WSAEMFILE || error == WSAENOBUFS;
}

int LastError() {
  const int error = WSAGetLastError();
  return error == WSAEWOULDBLOCK ? 0 : error;
}

int Wait(PortId socket, bool forWrite, Deadline deadline) {
  const SOCKET s = AsSocket(socket);
  fd_set ready;
  FD_ZERO(&ready);
  FD_SET(s, &ready);
  // A failed connection shows here rather than as writable.
  fd_set failed;
  FD_ZERO(&failed);
  FD_SET(s, &failed);
  const int ms = MsLeft(deadline);
  timeval wait{ms / 1000, (ms % 1000) * 1000};
  const int r = select(0, forWrite ? nullptr : &ready, forWrite ? &ready : nullptr, &failed, &wait);
  return r > 0 ? 1 : r < 0 ? -1 : 0;
}

void Close(PortId socket) {
  closesocket(AsSocket(socket));
}

}  // namespace vorobsl::tcp
