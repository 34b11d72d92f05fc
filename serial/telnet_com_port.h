// Telnet with the COM-PORT-OPTION (RFC 2217), as a device server speaks it:
// the bytes of the line travel with every 0xFF doubled, and the client sets
// the far serial port's line and purges its buffers through sub-negotiations.
//
// Plain byte work, kept apart from the socket so tests can feed it any split
// of what a server sends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vorobsl {

namespace telnet {

inline constexpr uint8_t kIac = 255;
inline constexpr uint8_t kDont = 254;
inline constexpr uint8_t kDo = 253;
inline constexpr uint8_t kWont = 252;
inline constexpr uint8_t kWill = 251;
inline constexpr uint8_t kSb = 250;
inline constexpr uint8_t kSe = 240;

inline constexpr uint8_t kBinary = 0;
inline constexpr uint8_t kSuppressGoAhead = 3;
inline constexpr uint8_t kComPort = 44;

// The client's COM-PORT-OPTION commands; a server answers each with it + 100.
enum ComPortCommand : uint8_t {
  kSetBaudRate = 1,
  kSetDataSize = 2,
  kSetParity = 3,
  kSetStopSize = 4,
  kSetControl = 5,
  kPurgeData = 12,
};
inline constexpr uint8_t kServerReply = 100;

// Values of the commands above.
inline constexpr uint8_t kParityNone = 1;
inline constexpr uint8_t kOneStopBit = 1;
inline constexpr uint8_t kNoFlowControl = 1;
inline constexpr uint8_t kDtrOn = 8;
inline constexpr uint8_t kRtsOn = 11;
inline constexpr uint8_t kPurgeServerInput = 1;  // what the server has read from its port

}  // namespace telnet

// Where one side of one option stands.
enum class TelnetOption : uint8_t { kOff, kAsked, kOn };

// Appends data bytes to out as they go on the connection: each 0xFF doubled.
void TelnetEscape(const uint8_t* data, size_t count, std::string* out);
// How many of data's bytes the first sent bytes of TelnetEscape(data) carry whole.
size_t TelnetDataSent(const uint8_t* data, size_t count, size_t sent);
// One COM-PORT-OPTION command with its value (0xFF in the value doubled).
std::string ComPortRequest(uint8_t command, const std::string& value);

// The client's side of the negotiation: what it asks for at the start, and
// the decoding of everything the server sends.
class TelnetClient {
 public:
  // What the client says first: it will speak COM-PORT-OPTION, and both sides
  // send binary data without go-aheads.
  std::string Offer();
  // Decodes received bytes (any split): data bytes are appended to data, the
  // answers the server's requests need to replies.
  void Take(const uint8_t* bytes, size_t count, std::string* data, std::string* replies);

  // The server agreed to COM-PORT-OPTION; refused it.
  bool ComPortAccepted() const { return ours_[telnet::kComPort] == TelnetOption::kOn; }
  bool ComPortRefused() const { return comPortRefused_; }
  // The server has answered this command since the last ForgetReplies().
  bool Replied(uint8_t command) const { return replied_[command]; }
  // The value of that answer, as the server sent it (unescaped).
  const std::string& ReplyOf(uint8_t command) const { return values_[command]; }
  void ForgetReplies() { replied_.fill(false); }
  void ForgetReply(uint8_t command) { replied_[command] = false; }

 private:
  enum class State : uint8_t { kData, kIac, kVerb, kSub, kSubIac };

  void Negotiate(uint8_t verb, uint8_t option, std::string* replies);
  void EndSubnegotiation();

  // What we do (WILL) and what the server does (its WILL), per option.
  std::array<TelnetOption, 256> ours_{};
  std::array<TelnetOption, 256> theirs_{};
  std::array<bool, 256> replied_{};
  std::array<std::string, 256> values_{};
  bool comPortRefused_ = false;
  State state_ = State::kData;
  uint8_t verb_ = 0;
  std::string sub_;
};

}  // namespace vorobsl
