#include "serial/telnet_com_port.h"

namespace vorobsl {

namespace {

using namespace telnet;

// A sub-negotiation longer than any COM-PORT-OPTION answer is cut here: a
// server cannot make the client hold more.
constexpr size_t kSubnegotiationMax = 64;

// What we take on ourselves, and what we let the server do.
bool OursWanted(uint8_t option) {
  return option == kComPort || option == kBinary || option == kSuppressGoAhead;
}
bool TheirsWanted(uint8_t option) {
  return option == kBinary || option == kSuppressGoAhead;
}

void Say(std::string* out, uint8_t verb, uint8_t option) {
  out->push_back(static_cast<char>(kIac));
  out->push_back(static_cast<char>(verb));
  out->push_back(static_cast<char>(option));
}

// One side of one option, asked to be on (enable) or off: only a change of
// state is answered (accept or refuse), so two sides never echo each other
// forever; an option not wanted is refused.
void Decide(TelnetOption* state, bool wanted, bool enable, uint8_t accept, uint8_t refuse,
            uint8_t option, std::string* replies) {
  if (enable && !wanted) {
    Say(replies, refuse, option);
  } else if (enable) {
    if (*state == TelnetOption::kOff) Say(replies, accept, option);
    *state = TelnetOption::kOn;
  } else {
    if (*state == TelnetOption::kOn) Say(replies, refuse, option);
    *state = TelnetOption::kOff;
  }
}

}  // namespace

void TelnetEscape(const uint8_t* data, size_t count, std::string* out) {
  for (size_t i = 0; i < count; ++i) {
    out->push_back(static_cast<char>(data[i]));
    if (data[i] == kIac) out->push_back(static_cast<char>(kIac));
  }
}

size_t TelnetDataSent(const uint8_t* data, size_t count, size_t sent) {
  size_t whole = 0;
  for (size_t used = 0; whole < count; ++whole) {
    used += data[whole] == kIac ? 2 : 1;
    if (used > sent) break;
  }
  return whole;
}

std::string ComPortRequest(uint8_t command, const std::string& value) {
  std::string out = {static_cast<char>(kIac), static_cast<char>(kSb), static_cast<char>(kComPort),
                     static_cast<char>(command)};
  TelnetEscape(reinterpret_cast<const uint8_t*>(value.data()), value.size(), &out);
  out.push_back(static_cast<char>(kIac));
  out.push_back(static_cast<char>(kSe));
  return out;
}

std::string TelnetClient::Offer() {
  std::string out;
  for (const uint8_t option : {kComPort, kBinary, kSuppressGoAhead}) {
    ours_[option] = TelnetOption::kAsked;
    Say(&out, kWill, option);
  }
  for (const uint8_t option : {kBinary, kSuppressGoAhead}) {
    theirs_[option] = TelnetOption::kAsked;
    Say(&out, kDo, option);
  }
  return out;
}

void TelnetClient::Negotiate(uint8_t verb, uint8_t option, std::string* replies) {
  if (verb == kDont && option == kComPort && ours_[option] != TelnetOption::kOff)
    comPortRefused_ = true;
  if (verb == kDo || verb == kDont) {
    Decide(&ours_[option], OursWanted(option), verb == kDo, kWill, kWont, option, replies);
  } else {
    Decide(&theirs_[option], TheirsWanted(option), verb == kWill, kDo, kDont, option, replies);
  }
}

void TelnetClient::EndSubnegotiation() {
  if (sub_.size() >= 2 && static_cast<uint8_t>(sub_[0]) == kComPort &&
      static_cast<uint8_t>(sub_[1]) >= kServerReply) {
    const uint8_t command = static_cast<uint8_t>(sub_[1]) - kServerReply;
    replied_[command] = true;
    values_[command] = sub_.substr(2);
  }
}

void TelnetClient::Take(const uint8_t* bytes, size_t count, std::string* data,
                        std::string* replies) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = bytes[i];
    switch (state_) {
      case State::kData:
        if (b == kIac) {
          state_ = State::kIac;
        } else {
          data->push_back(static_cast<char>(b));
        }
        break;
      case State::kIac:
        state_ = State::kData;
        if (b == kIac) {
          data->push_back(static_cast<char>(b));
        } else if (b == kDo || b == kDont || b == kWill || b == kWont) {
          verb_ = b;
          state_ = State::kVerb;
        } else if (b == kSb) {
          sub_.clear();
          state_ = State::kSub;
        }  // any other command (NOP, GA, a mark) carries nothing for us
        break;
      case State::kVerb:
        Negotiate(verb_, b, replies);
        state_ = State::kData;
        break;
      case State::kSub:
        if (b == kIac) {
          state_ = State::kSubIac;
        } else if (sub_.size() < kSubnegotiationMax) {
          sub_.push_back(static_cast<char>(b));
        }
        break;
      case State::kSubIac:
        if (b == kIac) {
          if (sub_.size() < kSubnegotiationMax) sub_.push_back(static_cast<char>(b));
          state_ = State::kSub;
        } else {
          // IAC SE ends it; anything else is a server's slip, taken as the end too.
          EndSubnegotiation();
          state_ = State::kData;
        }
        break;
    }
  }
}

}  // namespace vorobsl
