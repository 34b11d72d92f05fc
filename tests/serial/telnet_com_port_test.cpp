/*
 * Checks the Telnet layer that carries serial data and COM-PORT-OPTION control to a network serial
 * server. TelnetEscape and TelnetDataSent handle outgoing data, and ComPortRequest builds the
 * option's subnegotiations. TelnetClient takes incoming bytes in pieces of any size, separating
 * data from the replies it owes the server. It also records whether the option stands and which
 * commands the server has answered. The negotiation tests call Offer before feeding the server's
 * bytes, and the expected replies and flags follow from what was offered.
 */
#include "serial/telnet_com_port.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/byte_string.h"

namespace vorobsl {
namespace {

using namespace telnet;
using testing::Bytes;

// Views the string's bytes as unsigned without copying them, so the pointer is only good while the
// string lives.
const uint8_t* Raw(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

TEST(TelnetComPortTest, DataBytesTravelWithEveryIacDoubled) {
  struct Case {
    std::string data;
    std::string wire;
  };
  // A doubled 0xFF pair stands for one data byte 0xFF, and the empty case checks that no data puts
  // nothing on the wire.
  const Case cases[] = {
      {"get -ver\r", "get -ver\r"},
      {Bytes({0x80, 0xFF, 0x00}), Bytes({0x80, 0xFF, 0xFF, 0x00})},
      {Bytes({0xFF, 0xFF}), Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string wire;
    TelnetEscape(Raw(c.data), c.data.size(), &wire);
    EXPECT_EQ(wire, c.wire);
    // Decoding gives the data back, however the wire is split.
    for (size_t split = 0; split <= wire.size(); ++split) {
      TelnetClient client;
      std::string data;
      std::string replies;
      client.Take(Raw(wire), split, &data, &replies);
      client.Take(Raw(wire) + split, wire.size() - split, &data, &replies);
      EXPECT_EQ(data, c.data) << "split at " << split;
      // Plain data, even with doubled 0xFF bytes, never calls for a reply.
      EXPECT_EQ(replies, "");
    }
  }
}

TEST(TelnetComPortTest, APartlySentWriteCountsOnlyWholeDataBytes) {
  const std::string data = Bytes({'a', 0xFF, 'b'});  // on the wire: a FF FF b
  // sent counts wire bytes: 1 covers 'a'; 2 stops inside the doubled 0xFF and still counts 1; 3
  // completes that pair for 2; and 4 adds 'b' for 3.
  const size_t expected[] = {0, 1, 1, 2, 3};
  for (size_t sent = 0; sent < std::size(expected); ++sent) {
    EXPECT_EQ(TelnetDataSent(Raw(data), data.size(), sent), expected[sent]) << sent;
  }
}

TEST(TelnetComPortTest, RequestsCarryTheirValueEscaped) {
  // The value bytes 00 00 25 80, read big-endian, are 9600. A 0xFF among them is doubled, as the
  // next request shows, while the framing IAC SB and IAC SE stay single.
  EXPECT_EQ(ComPortRequest(kSetBaudRate, Bytes({0, 0, 0x25, 0x80})),
            Bytes({kIac, kSb, kComPort, 1, 0, 0, 0x25, 0x80, kIac, kSe}));
  EXPECT_EQ(ComPortRequest(kSetBaudRate, Bytes({0, 0, 0xFF, 0})),
            Bytes({kIac, kSb, kComPort, 1, 0, 0, 0xFF, 0xFF, 0, kIac, kSe}));
  // A purge carries a single value byte, and kPurgeServerInput goes on the wire as 1.
  EXPECT_EQ(ComPortRequest(kPurgeData, Bytes({kPurgeServerInput})),
            Bytes({kIac, kSb, kComPort, 12, 1, kIac, kSe}));
}

// What the server says, and what the client makes of it: the answers it owes,
// whether COM-PORT-OPTION stands, and which commands were answered.
TEST(TelnetComPortTest, NegotiatesWithTheServer) {
  struct Case {
    const char* what;
    std::string server;
    std::string replies;
    bool accepted;
    bool refused;
    std::vector<uint8_t> replied;
  };
  // The server's answers carry the request's command plus 100: 101, 102, 112 and 107 are recorded
  // as answers to kSetBaudRate (1), kSetDataSize, kPurgeData (12) and command 7. None of these
  // draws a reply, even when the command was never sent.
  const Case cases[] = {
      {"agrees to all it was offered",
       Bytes({kIac, kDo, kComPort, kIac, kDo, kBinary, kIac, kWill, kBinary, kIac, kDo,
              kSuppressGoAhead, kIac, kWill, kSuppressGoAhead}),
       "",
       true,
       false,
       {}},
      {"refuses the option", Bytes({kIac, kDont, kComPort}), "", false, true, {}},
      {"asks for what the client will not do (echo, terminal type)",
       Bytes({kIac, kDo, kComPort, kIac, kDo, 1, kIac, kDo, 24}),
       Bytes({kIac, kWont, 1, kIac, kWont, 24}),
       true,
       false,
       {}},
      {"offers what the client does not want (its echo)",
       Bytes({kIac, kWill, 1}),
       Bytes({kIac, kDont, 1}),
       false,
       false,
       {}},
      {"takes back an option it agreed to",
       Bytes({kIac, kDo, kComPort, kIac, kDont, kComPort}),
       Bytes({kIac, kWont, kComPort}),
       false,
       true,
       {}},
      {"answers line settings, a purge and a modem state it was never asked for",
       Bytes({kIac, kDo,  kComPort, kIac,     kSb, kComPort, 101,  0,    0,    0x25, 0x80,     kIac,
              kSe,  kIac, kSb,      kComPort, 102, 8,        kIac, kSe,  kIac, kSb,  kComPort, 112,
              1,    kIac, kSe,      kIac,     kSb, kComPort, 107,  0x30, kIac, kSe}),
       "",
       true,
       false,
       {kSetBaudRate, kSetDataSize, kPurgeData, 7}},
      {"an IAC inside an answer's value, and a NOP between",
       Bytes({kIac, kDo, kComPort, kIac, 241, kIac, kSb, kComPort, 101, 0, 0, 0xFF, 0xFF, 0, kIac,
              kSe}),
       "",
       true,
       false,
       {kSetBaudRate}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TelnetClient client;
    client.Offer();
    // One byte at a time: a server's bytes may come in any pieces.
    std::string data;
    std::string replies;
    for (const char b : c.server)
      client.Take(reinterpret_cast<const uint8_t*>(&b), 1, &data, &replies);
    // Negotiation and subnegotiation bytes never leak into the data stream.
    EXPECT_EQ(data, "");
    EXPECT_EQ(replies, c.replies);
    EXPECT_EQ(client.ComPortAccepted(), c.accepted);
    EXPECT_EQ(client.ComPortRefused(), c.refused);
    // Replied must hold for exactly the listed commands across 0 to 99, so an answer marks no
    // other command.
    for (int command = 0; command < 100; ++command) {
      const bool expected =
          std::find(c.replied.begin(), c.replied.end(), command) != c.replied.end();
      EXPECT_EQ(client.Replied(static_cast<uint8_t>(command)), expected) << command;
    }
    // ForgetReplies clears every recorded answer.
    client.ForgetReplies();
    EXPECT_FALSE(client.Replied(kSetBaudRate));
  }
}

TEST(TelnetComPortTest, OffersTheOptionBinaryDataAndNoGoAheads) {
  TelnetClient client;
  // Offer returns the opening bytes: WILL for COM-PORT-OPTION, binary and suppress-go-ahead, then
  // DO for the last two. Until the server answers, the option is neither accepted nor refused.
  EXPECT_EQ(client.Offer(),
            Bytes({kIac, kWill, kComPort, kIac, kWill, kBinary, kIac, kWill, kSuppressGoAhead, kIac,
                   kDo, kBinary, kIac, kDo, kSuppressGoAhead}));
  EXPECT_FALSE(client.ComPortAccepted());
  EXPECT_FALSE(client.ComPortRefused());
}

}  // namespace
}  // namespace vorobsl
