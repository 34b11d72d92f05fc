#include "serial/network_port.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "host/result_codes.h"

namespace vorobsl {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kRawScheme = "socket://";
constexpr const char* kTelnetScheme = "rfc2217://";
constexpr int kWriteMs = 100;  // and 10 ms a byte, as a serial port's write
// A purge's answer comes within a round trip; a server slower than this is
// not waited for again.
constexpr int kPurgeAnswerMs = 500;
constexpr uint8_t kDataBits = 8;

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

int MsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

bool IsPortNumber(const std::string& text) {
  if (text.empty() || text.size() > 5) return false;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  const long number = std::stol(text);
  return number >= 1 && number <= 65535;
}

std::string OneByte(uint8_t value) {
  return std::string(1, static_cast<char>(value));
}

// The line every instrument speaks, as COM-PORT-OPTION commands. DTR and RTS
// are asked for last and never waited for: a server in front of a port
// without modem lines (ser2net on a pseudo-terminal) does not answer them.
// A speed as SET-BAUDRATE carries it: four bytes, most significant first.
std::string RateBytes(uint32_t baud) {
  return {static_cast<char>(baud >> 24), static_cast<char>(baud >> 16),
          static_cast<char>(baud >> 8), static_cast<char>(baud)};
}

uint32_t RateOf(const std::string& bytes) {
  uint32_t baud = 0;
  for (const char b : bytes)
    baud = baud << 8 | static_cast<uint8_t>(b);
  return baud;
}

std::string LineRequests(uint32_t baud) {
  using namespace telnet;
  return ComPortRequest(kSetBaudRate, RateBytes(baud)) +
         ComPortRequest(kSetDataSize, OneByte(kDataBits)) +
         ComPortRequest(kSetParity, OneByte(kParityNone)) +
         ComPortRequest(kSetStopSize, OneByte(kOneStopBit)) +
         ComPortRequest(kSetControl, OneByte(kNoFlowControl)) +
         ComPortRequest(kSetControl, OneByte(kDtrOn)) +
         ComPortRequest(kSetControl, OneByte(kRtsOn));
}

}  // namespace

bool IsNetworkPortName(const std::string& name) {
  return StartsWith(name, kRawScheme) || StartsWith(name, kTelnetScheme);
}

std::optional<NetworkAddress> ParseNetworkPortName(const std::string& name) {
  NetworkAddress address;
  std::string rest;
  if (StartsWith(name, kRawScheme)) {
    rest = name.substr(std::strlen(kRawScheme));
  } else if (StartsWith(name, kTelnetScheme)) {
    address.telnet = true;
    rest = name.substr(std::strlen(kTelnetScheme));
  } else {
    return std::nullopt;
  }
  size_t colon = 0;
  if (!rest.empty() && rest[0] == '[') {
    const size_t close = rest.find(']');
    if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':') {
      return std::nullopt;
    }
    address.host = rest.substr(1, close - 1);
    colon = close + 1;
  } else {
    colon = rest.find(':');
    if (colon == std::string::npos) return std::nullopt;
    address.host = rest.substr(0, colon);
  }
  address.port = rest.substr(colon + 1);
  if (address.host.empty() || address.host.find_first_of(" /") != std::string::npos ||
      (rest[0] != '[' && address.host.find(':') != std::string::npos) ||
      !IsPortNumber(address.port)) {
    return std::nullopt;
  }
  return address;
}

int NetworkPort::Fail(int error, int code) {
  error_ = error;
  return code;
}

int NetworkPort::Open(const char* name) {
  Close();
  error_ = 0;
  const std::optional<NetworkAddress> address = ParseNetworkPortName(name);
  if (!address) return Fail(0, kNotSerialPort);
  int r = link_.Connect(address->host, address->port, kNetworkConnectTimeoutMs);
  if (r < 0) return Fail(link_.SystemError(), r);
  telnet_ = address->telnet;
  if (!telnet_) return 1;
  client_ = TelnetClient();
  purgeAnswered_ = true;
  r = SendRaw(client_.Offer());
  if (r > 0) {
    r = AwaitServer([this] { return client_.ComPortAccepted() || client_.ComPortRefused(); });
  }
  if (r > 0 && client_.ComPortAccepted()) return 1;
  const int error = error_;
  Close();
  // A server that hangs up at once is busy with another client; one that
  // will not or cannot negotiate is no serial port's.
  return Fail(error, r < 0 ? kPortInUse : kNotSerialPort);
}

int NetworkPort::Configure(uint32_t baud, ConfigureStep* failedStep) {
  error_ = 0;
  *failedStep = ConfigureStep::kApplySettings;
  // A raw connection carries bytes only: the server sets its port's line.
  if (!telnet_) return link_.Id() != kNoPortId ? 1 : kPortClosed;
  client_.ForgetReplies();
  int r = SendRaw(LineRequests(baud));
  using namespace telnet;
  if (r > 0) {
    r = AwaitServer([this] {
      return client_.Replied(kSetBaudRate) && client_.Replied(kSetDataSize) &&
             client_.Replied(kSetParity) && client_.Replied(kSetStopSize);
    });
  }
  if (r <= 0) return r < 0 ? r : Fail(0, kNotSerialPort);
  // Each answer says what the server's port now has: a server that keeps its
  // own line (a fixed speed in its configuration) must not pass for one that
  // took ours. Its speed is the error the log names.
  const std::string rate = RateBytes(baud);
  const std::string& keptRate = client_.ReplyOf(kSetBaudRate);
  if (keptRate.size() == rate.size() && keptRate != rate) {
    *failedStep = ConfigureStep::kServerLine;
    return Fail(static_cast<int>(RateOf(keptRate)), kServerKeepsItsLine);
  }
  const std::pair<uint8_t, uint8_t> settings[] = {
      {kSetDataSize, kDataBits}, {kSetParity, kParityNone}, {kSetStopSize, kOneStopBit}};
  for (const auto& [command, wanted] : settings) {
    const std::string& kept = client_.ReplyOf(command);
    if (kept.size() == 1 && static_cast<uint8_t>(kept[0]) != wanted) {
      *failedStep = ConfigureStep::kServerLine;
      return Fail(0, kServerKeepsItsLine);
    }
  }
  return 1;
}

int NetworkPort::Fill(int waitMs) {
  const int n = link_.Receive(received_.data(), received_.size(), waitMs);
  if (n < 0) return Fail(link_.SystemError(), n);
  if (n == 0) return 0;
  if (!telnet_) {
    pending_.append(reinterpret_cast<const char*>(received_.data()), static_cast<size_t>(n));
    return 1;
  }
  replies_.clear();
  client_.Take(received_.data(), static_cast<size_t>(n), &pending_, &replies_);
  if (!replies_.empty()) {
    const int r = SendRaw(replies_);
    if (r < 0) return r;
  }
  return 1;
}

int NetworkPort::SendRaw(const std::string& bytes) {
  const int timeoutMs = kWriteMs + 10 * static_cast<int>(bytes.size());
  const int r = link_.Send(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), timeoutMs);
  if (r < 0) return Fail(link_.SystemError(), r);
  return 1;
}

template <typename Done>
int NetworkPort::AwaitServer(Done done, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    const int left = MsLeft(deadline);
    if (left == 0) return 0;
    const int r = Fill(left);
    if (r < 0) return r;
  }
  return 1;
}

int NetworkPort::Read(uint8_t* destination, size_t capacity) {
  error_ = 0;
  if (link_.Id() == kNoPortId) return kPortClosed;
  if (capacity == 0) return 0;
  // Telnet commands alone are no data: the wait for the first byte goes on.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kFirstByteWaitMs);
  while (pending_.empty()) {
    const int r = Fill(MsLeft(deadline));
    if (r < 0) return r;
    if (r == 0 || MsLeft(deadline) == 0) break;
  }
  const size_t n = std::min(capacity, pending_.size());
  std::memcpy(destination, pending_.data(), n);
  pending_.erase(0, n);
  return static_cast<int>(n);
}

int NetworkPort::Write(const uint8_t* source, size_t count) {
  error_ = 0;
  if (link_.Id() == kNoPortId) return kPortClosed;
  const int timeoutMs = kWriteMs + 10 * static_cast<int>(count);
  if (!telnet_) {
    const int r = link_.Send(source, count, timeoutMs);
    return r < 0 ? Fail(link_.SystemError(), r) : r;
  }
  outgoing_.clear();
  TelnetEscape(source, count, &outgoing_);
  const int r =
      link_.Send(reinterpret_cast<const uint8_t*>(outgoing_.data()), outgoing_.size(), timeoutMs);
  if (r < 0) return Fail(link_.SystemError(), r);
  return static_cast<int>(TelnetDataSent(source, count, static_cast<size_t>(r)));
}

void NetworkPort::Purge() {
  if (link_.Id() == kNoPortId) return;
  if (telnet_) {
    // The server's answer says its input is gone; one that never answers is
    // waited for once, not before every command.
    client_.ForgetReply(telnet::kPurgeData);
    if (SendRaw(ComPortRequest(telnet::kPurgeData, OneByte(telnet::kPurgeServerInput))) > 0 &&
        purgeAnswered_) {
      purgeAnswered_ =
          AwaitServer([this] { return client_.Replied(telnet::kPurgeData); }, kPurgeAnswerMs) > 0;
    }
  }
  // Whatever has reached us is input received and unread. A failure here
  // shows at the next read or write.
  while (Fill(0) > 0) {
  }
  pending_.clear();
}

int NetworkPort::Close() {
  pending_.clear();
  return link_.Close();
}

}  // namespace vorobsl
