// Serial ports reached over the network through a device server:
// "socket://HOST:PORT" is the raw byte stream of a TCP connection;
// "rfc2217://HOST:PORT" is Telnet with the COM-PORT-OPTION, which also sets
// the far port's line (9600 8N1, no flow control, DTR and RTS on) and
// purges its input when VSPurge asks. A host is a name, an IPv4 address or
// an IPv6 address in brackets ("[::1]").
//
// The serial layer drives it like any port: the same 100 ms first-byte
// read, the same write time-out. A connection refused or not made in time
// is a port that is not there; one that drops is a pulled cable.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "serial/port_device.h"
#include "serial/tcp_link.h"
#include "serial/telnet_com_port.h"

namespace vorobsl {

// How long making the connection may take, and how long an RFC 2217 server
// may take to agree to the option and to the line settings: a host that
// never answers costs no more than this.
inline constexpr int kNetworkConnectTimeoutMs = 3000;
inline constexpr int kNetworkNegotiationTimeoutMs = 3000;

struct NetworkAddress {
  bool telnet = false;  // rfc2217:// rather than socket://
  std::string host;
  std::string port;
};

// True for names with a network port's scheme, well formed or not.
bool IsNetworkPortName(const std::string& name);
// The parts of a well-formed network port name; nothing otherwise.
std::optional<NetworkAddress> ParseNetworkPortName(const std::string& name);

class NetworkPort final : public PortDevice {
 public:
  // Open: kNotSerialPort for a name that is no network port's or a server
  // that does not speak COM-PORT-OPTION, kPortNotFound when no connection is
  // made, kPortInUse when the server closes it at once (it serves another).
  int Open(const char* name) override;
  int Configure(uint32_t baud, ConfigureStep* failedStep) override;
  int Read(uint8_t* destination, size_t capacity) override;
  int Write(const uint8_t* source, size_t count) override;
  void Purge() override;
  int Close() override;
  PortId Id() const override { return link_.Id(); }
  int SystemError() const override { return error_; }

 private:
  int Fail(int error, int code);
  // Receives for up to waitMs and decodes into pending_: 1 when bytes came,
  // 0 when none, or a negative code.
  int Fill(int waitMs);
  // Sends bytes in the connection's own form: 1 or a negative code.
  int SendRaw(const std::string& bytes);
  // Waits for the server until done() holds: 1, 0 when timeoutMs ran out
  // first, or a negative code.
  template <typename Done>
  int AwaitServer(Done done, int timeoutMs = kNetworkNegotiationTimeoutMs);

  TcpLink link_;
  bool telnet_ = false;
  TelnetClient client_;
  bool purgeAnswered_ = true;  // the server has answered every purge so far
  std::string pending_;        // data bytes received and not yet read
  std::string outgoing_;       // the next send, kept so no write allocates
  std::string replies_;
  std::array<uint8_t, 2048> received_{};
  int error_ = 0;
};

}  // namespace vorobsl
