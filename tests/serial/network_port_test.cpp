// Network ports against servers on the loopback that the test plays: what
// the port sends, what it makes of the answers, and how a connection that
// is refused or dropped reads to the layers above.
#include "serial/network_port.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "host/result_codes.h"
#include "serial/voro_serial.h"
#include "tests/support/byte_string.h"
#include "tests/support/log_capture.h"

namespace vorobsl {
namespace {

using namespace telnet;
using testing::Bytes;
using testing::LogCapture;

// One transaction as the layers above make it: the whole command written,
// the answer up to its '>' collected and read.
std::string Exchange(VoroSerial* record, const std::string& command) {
  size_t written = 0;
  VSWrite(record, command.data(), command.size(), &written);
  if (written != command.size() || VSWait(record, 2000, '>') != '>') return "(no answer)";
  std::string answer(32, '\0');
  size_t got = 0;
  VSRead(record, answer.data(), answer.size(), &got);
  answer.resize(got);
  return answer;
}

// One connection on a loopback port, served by script on a thread of its own.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::function<void(LoopbackServer&)> script)
      : script_(std::move(script)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        listen(listener_, 1) == 0 &&
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
    thread_ = std::thread([this] {
      connection_ = accept(listener_, nullptr, nullptr);
      if (connection_ >= 0) script_(*this);
    });
  }
  ~LoopbackServer() {
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    Hangup();
    close(listener_);
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string Url(const char* scheme) const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
  }

  void Send(const std::string& bytes) { (void)!write(connection_, bytes.data(), bytes.size()); }
  // Reads until bytes come that were not expected before (false after 2 s without them).
  bool Expect(const std::string& bytes) {
    pollfd entry{connection_, POLLIN, 0};
    size_t found = 0;
    while ((found = heard_.find(bytes, matched_)) == std::string::npos) {
      char buffer[256];
      if (poll(&entry, 1, 2000) <= 0) return false;
      const ssize_t n = read(connection_, buffer, sizeof buffer);
      if (n <= 0) return false;
      heard_.append(buffer, static_cast<size_t>(n));
    }
    matched_ = found + bytes.size();
    return true;
  }
  const std::string& Heard() const { return heard_; }
  void Hangup() {
    if (connection_ >= 0) close(connection_);
    connection_ = -1;
  }

 private:
  std::function<void(LoopbackServer&)> script_;
  int listener_ = -1;
  int connection_ = -1;
  int port_ = 0;
  std::string heard_;
  size_t matched_ = 0;  // heard_ up to here was expected
  std::thread thread_;
};

// An RFC 2217 server that agrees to the option and answers the line
// settings with what its port now has, never the modem lines (as ser2net on
// a pseudo-terminal): the speed asked for, or keptBaud where its
// configuration fixes one; the client has asked for the line every
// instrument speaks.
void AgreeToTheLine(LoopbackServer& server, uint32_t keptBaud = 9600) {
  server.Expect(Bytes({kIac, kDo, kSuppressGoAhead}));  // the end of the client's offer
  server.Send(Bytes({kIac, kDo, kComPort, kIac, kWill, 1}));
  server.Expect(Bytes({kIac, kSb, kComPort, kSetControl, kRtsOn, kIac, kSe}));
  for (const std::string& request :
       {ComPortRequest(kSetBaudRate, Bytes({0, 0, 0x25, 0x80})),
        ComPortRequest(kSetDataSize, "\x08"), ComPortRequest(kSetParity, Bytes({kParityNone})),
        ComPortRequest(kSetStopSize, Bytes({kOneStopBit})),
        ComPortRequest(kSetControl, Bytes({kNoFlowControl})),
        ComPortRequest(kSetControl, Bytes({kDtrOn}))}) {
    EXPECT_NE(server.Heard().find(request), std::string::npos);
  }
  const std::string answers =
      Bytes({kIac, kSb, kComPort, 101, static_cast<int>(keptBaud >> 24),
             static_cast<int>(keptBaud >> 16 & 0xFF), static_cast<int>(keptBaud >> 8 & 0xFF),
             static_cast<int>(keptBaud & 0xFF), kIac, kSe}) +
      Bytes({kIac, kSb, kComPort, 102, 8, kIac, kSe}) +
      Bytes({kIac, kSb, kComPort, 103, kParityNone, kIac, kSe}) +
      Bytes({kIac, kSb, kComPort, 104, kOneStopBit, kIac, kSe});
  // Input that was waiting at the server's port, which a purge throws away:
  // in one piece with the answers, so it is in before the open ends.
  server.Send(answers + "stale");
}

TEST(NetworkPortTest, NamesAreSchemeHostAndPort) {
  struct Case {
    const char* name;
    bool parsed;
    bool telnet = false;
    const char* host = "";
    const char* port = "";
  };
  const Case cases[] = {
      {"socket://192.168.1.50:4001", true, false, "192.168.1.50", "4001"},
      {"rfc2217://ser2net.lab:2217", true, true, "ser2net.lab", "2217"},
      {"rfc2217://[::1]:7000", true, true, "::1", "7000"},
      {"socket://host", false},
      {"socket://:4001", false},
      {"socket://host:0", false},
      {"socket://host:65536", false},
      {"socket://host:40x1", false},
      {"socket://::1:4001", false},  // an IPv6 address needs its brackets
      {"socket://host:4001/path", false},
      {"rfc2217://[::1]7000", false},
      {"telnet://host:23", false},
      {"/dev/ttyUSB0", false},
  };
  for (const Case& c : cases) {
    const auto address = ParseNetworkPortName(c.name);
    ASSERT_EQ(address.has_value(), c.parsed) << c.name;
    if (!c.parsed) continue;
    EXPECT_EQ(address->telnet, c.telnet) << c.name;
    EXPECT_EQ(address->host, c.host) << c.name;
    EXPECT_EQ(address->port, c.port) << c.name;
  }
  EXPECT_TRUE(IsNetworkPortName("socket://host"));  // opened, and refused as no port
  EXPECT_FALSE(IsNetworkPortName("ttyS0"));
}

TEST(NetworkPortTest, WhatCannotBeReachedReadsAsAMissingPort) {
  int port = 0;
  {
    LoopbackServer gone([](LoopbackServer&) {});
    port = std::stoi(gone.Url("socket").substr(std::string("socket://127.0.0.1:").size()));
  }  // nothing listens there any more
  struct Case {
    std::string name;
    int result;
  };
  const Case cases[] = {
      {"socket://127.0.0.1:" + std::to_string(port), kPortNotFound},
      {"rfc2217://127.0.0.1:" + std::to_string(port), kPortNotFound},
      {"socket://127.0.0.1", kNotSerialPort},
  };
  for (const Case& c : cases) {
    LogCapture capture;
    EngineContext recordContext;
    VoroSerial record(capture.Log(), recordContext);
    EXPECT_EQ(VSOpen(&record, c.name.c_str(), 9600), c.result) << c.name;
    EXPECT_TRUE(capture.Contains(c.name + ": VSOpen failed to open comm port (error ")) << c.name;
    EXPECT_EQ(VSClose(&record), 0);
  }
}

TEST(NetworkPortTest, RawConnectionCarriesBytesUntilTheServerHangsUp) {
  LoopbackServer server([](LoopbackServer& s) {
    if (s.Expect(Bytes({'g', 0xFF, '\r'}))) s.Send(Bytes({'o', 'k', 0xFF, '>'}));
    s.Expect("bye");
    s.Hangup();
  });
  LogCapture capture;
  EngineContext recordContext;
  VoroSerial record(capture.Log(), recordContext);
  ASSERT_EQ(VSOpen(&record, server.Url("socket").c_str(), 9600), 1);
  EXPECT_EQ(Exchange(&record, Bytes({'g', 0xFF, '\r'})), Bytes({'o', 'k', 0xFF, '>'}));
  EXPECT_EQ(VSWrite(&record, "bye", 3, nullptr), 3);
  // Without the hang-up this would time out with 0 after 20 s.
  EXPECT_EQ(VSWait(&record, 20000, '>'), kPortClosed);
  EXPECT_TRUE(capture.Contains("VSWait ReadFile failed (error "));
}

TEST(NetworkPortTest, Rfc2217SetsTheLineEscapesDataAndPurgesTheServer) {
  LoopbackServer server([](LoopbackServer& s) {
    AgreeToTheLine(s);
    if (!s.Expect(Bytes({kIac, kSb, kComPort, kPurgeData, kPurgeServerInput, kIac, kSe}))) return;
    if (!s.Expect(Bytes({'w', 0xFF, 0xFF, '\r'}))) return;
    s.Send(Bytes({kIac, kSb, kComPort, 112, 1, kIac, kSe, 'o', 0xFF, 0xFF, kIac, 241, '>'}));
    s.Expect("end");
  });
  LogCapture capture;
  EngineContext recordContext;
  VoroSerial record(capture.Log(), recordContext);
  ASSERT_EQ(VSOpen(&record, server.Url("rfc2217").c_str(), 9600), 1);
  VSPurge(&record, 1);
  EXPECT_EQ(Exchange(&record, Bytes({'w', 0xFF, '\r'})), Bytes({'o', 0xFF, '>'}));
  EXPECT_EQ(VSWrite(&record, "end", 3, nullptr), 3);
}

// A server whose port keeps its own speed says so in its answer: the open
// fails with its own code, and the log names the speed it keeps.
// A server busy with another client takes the connection and hangs up at
// once: the port is in use.
TEST(NetworkPortTest, Rfc2217ServerServingAnotherClientIsAPortInUse) {
  LoopbackServer server([](LoopbackServer& s) { s.Hangup(); });
  LogCapture capture;
  EngineContext recordContext;
  VoroSerial record(capture.Log(), recordContext);
  EXPECT_EQ(VSOpen(&record, server.Url("rfc2217").c_str(), 9600), kPortInUse);
}

TEST(NetworkPortTest, Rfc2217ServerThatKeepsItsOwnSpeedIsNamed) {
  LoopbackServer server([](LoopbackServer& s) { AgreeToTheLine(s, 115200); });
  LogCapture capture;
  EngineContext recordContext;
  VoroSerial record(capture.Log(), recordContext);
  EXPECT_EQ(VSOpen(&record, server.Url("rfc2217").c_str(), 9600), kServerKeepsItsLine);
  EXPECT_TRUE(capture.Has(record.name,
                          "VSOpen: the device server keeps its own line settings (115200 baud; 0: "
                          "another framing)"));
}

// A purge waits for the server's answer; a server that never gives one is
// waited for once, not before every command.
TEST(NetworkPortTest, Rfc2217PurgeWaitsForItsAnswerOnce) {
  const std::string purge = Bytes({kIac, kSb, kComPort, kPurgeData, kPurgeServerInput, kIac, kSe});
  for (const bool answers : {true, false}) {
    SCOPED_TRACE(answers);
    LoopbackServer server([&](LoopbackServer& s) {
      AgreeToTheLine(s);
      for (int i = 0; i < 5; ++i) {
        if (!s.Expect(purge)) return;
        if (answers) s.Send(Bytes({kIac, kSb, kComPort, 112, kPurgeServerInput, kIac, kSe}));
      }
      s.Expect("end");
    });
    LogCapture capture;
    EngineContext recordContext;
    VoroSerial record(capture.Log(), recordContext);
    ASSERT_EQ(VSOpen(&record, server.Url("rfc2217").c_str(), 9600), 1);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i)
      VSPurge(&record, 1);
    // Answered, no purge waits out its bound; unanswered, only the first does
    // (0.5 s, where five would take 2.5 s).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(VSWrite(&record, "end", 3, nullptr), 3);
  }
}

}  // namespace
}  // namespace vorobsl
