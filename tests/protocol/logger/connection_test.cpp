/*
 * Tests the logger link's connect, login and disconnect functions on a Solum_Protocol record,
 * using the fake line and clock from the link fixture and, in one case, a real pseudo-terminal.
 * ConnectDevice opens the port named in ConnectParams, logs in with the version query and reports
 * a baud code back. DisconnectDevice closes the port and forgets the identified settings. Tests
 * seed stale settings first to prove that a path resets them, and check that the link's kind
 * returns to kLinkNotConnected whenever the port is not left open.
 */
#include "protocol/logger/connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/result_codes.h"
#include "log/voro_log.h"
#include "tests/protocol/logger/link_fixture.h"
#include "tests/support/pty_pair.h"

namespace vorobsl {
namespace {

// Builds a serial connect request with every other field zeroed; the kind tests override the kind
// afterwards.
ConnectParams SerialRequest(const char* port = "COM3") {
  ConnectParams params{};
  params.portName = port;
  params.kind = kLinkSerial;
  return params;
}

class ConnectionTest : public LinkTest {
 protected:
  // Seeds values that no connect should keep, so a later check can see whether a path reset them.
  void StaleSettings() {
    std::strcpy(link_.settings.deviceName, "OLDONE");
    link_.settings.version = 123;
    link_.resetCount = 7;
  }
  void ExpectSettingsCleared() {
    EXPECT_STREQ(link_.settings.deviceName, "");
    EXPECT_EQ(link_.settings.version, 0);
    EXPECT_EQ(link_.resetCount, 0);
  }
};

TEST_F(ConnectionTest, ConnectsIdentifiesAndDisconnects) {
  StaleSettings();
  ConnectParams params = SerialRequest();
  line_.Expect("get -ver\r").Reply("\rTZ3K 2.04\r>");
  ASSERT_EQ(ConnectDevice(&link_, &params), 1);
  // The 9600 baud the line was configured to is reported back as baud code 2.
  EXPECT_EQ(params.baudCode, 2);
  EXPECT_EQ(link_.params.kind, kLinkSerial);
  EXPECT_EQ(link_.params.portName, "COM3");
  EXPECT_EQ(line_.LastConfiguredBaud(), 9600u);
  EXPECT_STREQ(link_.settings.versionText, "TZ3K 2.04");
  EXPECT_STREQ(link_.settings.deviceName, "");
  EXPECT_EQ(link_.resetCount, 0);
  EXPECT_TRUE(Logged("DeviceLogin communicating with a device running TZ3K 2.04 at 9600 baud"));

  // A successful disconnect also resets the kind and the identified version.
  EXPECT_EQ(DisconnectDevice(&link_), 1);
  EXPECT_FALSE(line_.IsOpen());
  EXPECT_EQ(link_.params.kind, kLinkNotConnected);
  EXPECT_EQ(link_.settings.version, 0);
  EXPECT_TRUE(Logged("DisconnectDevice successful"));
  // A second disconnect finds nothing connected and returns 0.
  EXPECT_EQ(DisconnectDevice(&link_), 0);
}

TEST_F(ConnectionTest, NothingListeningClosesThePortAgain) {
  ConnectParams params = SerialRequest();
  for (int i = 0; i < 3; ++i)
    line_.Expect("get -ver\r");
  clock_.RecordSleeps();
  EXPECT_EQ(ConnectDevice(&link_, &params), kNotListening);
  EXPECT_TRUE(line_.ScriptDone());
  // One transaction of three attempts: each waits its 500 ms (the port reads in
  // 100 ms steps, and the empty read after the wait takes one more), then 50 ms.
  const std::vector<uint32_t>& at = line_.WriteTimes();
  // One write per attempt. The gaps between writes must fall between 550 and 750 ms, the window
  // the waits described above allow.
  ASSERT_EQ(at.size(), 3u);
  for (size_t i = 1; i < at.size(); ++i) {
    EXPECT_GE(at[i] - at[i - 1], 550u) << i;
    EXPECT_LE(at[i] - at[i - 1], 750u) << i;
  }
  // Each attempt ends with one 50 ms sleep, so exactly three are recorded.
  EXPECT_EQ(std::count(clock_.Sleeps().begin(), clock_.Sleeps().end(), 50u), 3);
  EXPECT_TRUE(Logged("DeviceLogin: nothing is listening over the serial port"));
  EXPECT_FALSE(line_.IsOpen());
  EXPECT_EQ(link_.params.kind, kLinkNotConnected);
}

TEST_F(ConnectionTest, TheBootloaderListeningFailsTheConnect) {
  ConnectParams params = SerialRequest();
  line_.Expect("get -ver\r").Reply("+");
  EXPECT_EQ(ConnectDevice(&link_, &params), kBootloaderActive);
  EXPECT_TRUE(Logged("DeviceLogin failed with error -80"));
  EXPECT_FALSE(line_.IsOpen());
  EXPECT_EQ(link_.params.kind, kLinkNotConnected);
}

TEST_F(ConnectionTest, LinkKindsOtherThanSerialAreRefusedWithoutOpening) {
  struct Case {
    uint8_t kind;
    int result;
  };
  // Kind 0 is out of range and 7 is a missing argument, while 4, 20, 40 and 120 are unsupported.
  // None of them opens the port, and each still clears the stale settings.
  const Case cases[] = {
      {0, kOutOfRange},       {4, kUnsupportedKind},   {20, kUnsupportedKind},
      {40, kUnsupportedKind}, {120, kUnsupportedKind}, {7, kMissingArgument},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    StaleSettings();
    ConnectParams params = SerialRequest();
    params.kind = c.kind;
    EXPECT_EQ(ConnectDevice(&link_, &params), c.result);
    ExpectSettingsCleared();
  }
  EXPECT_EQ(line_.Opens(), 0);
  // A null request is refused as well.
  EXPECT_EQ(ConnectDevice(&link_, nullptr), kMissingArgument);
}

// The radio kind opens the port and takes 5 tries, the radio default, but its login is refused
// before anything is written, and the port is closed again.
TEST_F(ConnectionTest, ARadioLinkOpensButItsLoginIsRefused) {
  ConnectParams params = SerialRequest();
  params.kind = kLinkRadio;
  EXPECT_EQ(ConnectDevice(&link_, &params), kUnsupportedKind);
  EXPECT_EQ(link_.tries, 5u);
  EXPECT_EQ(line_.Opens(), 1);
  EXPECT_FALSE(line_.IsOpen());
  EXPECT_TRUE(line_.Writes().empty());
}

// A failed open returns the port's error and still resets the stale settings.
TEST_F(ConnectionTest, AFailedOpenLeavesTheLinkClosed) {
  StaleSettings();
  line_.FailOpen(kPortNotFound);
  ConnectParams params = SerialRequest();
  EXPECT_EQ(ConnectDevice(&link_, &params), kPortNotFound);
  EXPECT_EQ(link_.params.kind, kLinkNotConnected);
  ExpectSettingsCleared();
}

// Connecting a link that is already open reuses the port and logs in again, picking up the newer
// version 205.
TEST_F(ConnectionTest, ConnectingAgainLogsInOnTheOpenPort) {
  ConnectParams params = SerialRequest();
  line_.Expect("get -ver\r").Reply("\rTZ3K 2.04\r>");
  line_.Expect("get -ver\r").Reply("\rTZ3K 2.05\r>");
  ASSERT_EQ(ConnectDevice(&link_, &params), 1);
  ASSERT_EQ(ConnectDevice(&link_, &params), 1);
  EXPECT_EQ(line_.Opens(), 1);
  EXPECT_EQ(link_.settings.version, 205);
}

// DisconnectDevice treats a zero version as not connected: it returns 0 and leaves the port open
// and the kind as serial.
TEST_F(ConnectionTest, DisconnectLeavesALinkWithoutFirmwareVersionAlone) {
  ConnectParams params = SerialRequest();
  line_.Expect("get -ver\r").Reply("\rTZ3K 2.04\r>");
  ASSERT_EQ(ConnectDevice(&link_, &params), 1);
  link_.settings.version = 0;
  EXPECT_EQ(DisconnectDevice(&link_), 0);
  EXPECT_TRUE(line_.IsOpen());
  EXPECT_EQ(link_.params.kind, kLinkSerial);
}

// Login puts the host back to 9600 even after VSHostBaud raised it to 19200. An empty second
// argument is accepted, but null is refused.
TEST_F(ConnectionTest, LoginSetsTheHostBackTo9600) {
  OpenPort();
  ASSERT_EQ(VSHostBaud(&link_, 19200), 1);
  link_.params = SerialRequest();
  int8_t baudCode = 0;
  line_.Expect("get -ver\r").Reply("\rTZ30 1.13\r>");
  EXPECT_EQ(DeviceLogin(&link_, "", &baudCode), 1);
  EXPECT_EQ(baudCode, 2);
  EXPECT_EQ(link_.baud, 9600u);
  EXPECT_EQ(DeviceLogin(&link_, nullptr, &baudCode), kMissingArgument);
}

// A host port that will not go back to 9600 baud cannot talk to a logger:
// nothing is sent, and the login says nothing is listening.
TEST_F(ConnectionTest, AHostThatCannotChangeBaudFailsTheLogin) {
  OpenPort();
  ASSERT_EQ(VSHostBaud(&link_, 19200), 1);
  link_.params = SerialRequest();
  // The failure is injected at the apply step, so VSHostBaud logs error 5 for -5 and the baud
  // stays at 19200.
  line_.FailConfigure(-5, ConfigureStep::kApplySettings);
  int8_t baudCode = 0;
  EXPECT_EQ(DeviceLogin(&link_, "", &baudCode), kNotListening);
  EXPECT_TRUE(line_.Writes().empty());
  EXPECT_EQ(link_.baud, 19200u);
  EXPECT_TRUE(Logged("VSHostBaud failed to apply new baud rate \"9600\" (error 5)"));
  EXPECT_TRUE(Logged("DeviceLogin: host reports it can't change baud (error -5)"));
}

// A record going out of scope disconnects itself. One that never connected closes nothing, so
// opens and closes stay at one each.
TEST_F(ConnectionTest, DestroyingAConnectedLinkClosesItsPort) {
  {
    Solum_Protocol link(capture_.Log(), context_);
    ConnectParams params = SerialRequest();
    line_.Expect("get -ver\r").Reply("\rTZ3K 2.04\r>");
    ASSERT_EQ(ConnectDevice(&link, &params), 1);
    EXPECT_TRUE(line_.IsOpen());
  }
  EXPECT_FALSE(line_.IsOpen());
  EXPECT_TRUE(Logged("DisconnectDevice successful"));
  { Solum_Protocol never(capture_.Log(), context_); }
  EXPECT_EQ(line_.Opens(), 1);
  EXPECT_EQ(line_.Closes(), 1);
}

// The real termios backend against a small responder on the far end of a pseudo-terminal.
TEST(ConnectionPtyTest, IdentifiesATz3kOverAPseudoTerminal) {
  testing::PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  ConnectParams params{};
  params.portName = pty.Path();
  params.kind = kLinkSerial;

  std::atomic<bool> done{false};
  // The responder polls in 50 ms receives, sleeping briefly after an empty one, and answers each
  // whole version query it has gathered. Erasing through the query's 9 characters keeps it from
  // answering the same query twice.
  std::thread responder([&] {
    std::string heard;
    while (!done) {
      const std::string got = pty.Receive(50);
      if (got.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      heard += got;
      const size_t at = heard.find("get -ver\r");
      if (at == std::string::npos) continue;
      heard.erase(0, at + 9);
      pty.Send("\rTZ3K 2.04\r>");
    }
  });

  testing::LogCapture capture;
  EngineContext context;  // the system's clock and ports
  Solum_Protocol link(capture.Log(), context);
  // Connect and disconnect both run before the responder is stopped, so its reply arrives while
  // the link is waiting.
  const int connected = ConnectDevice(&link, &params);
  const int disconnected = DisconnectDevice(&link);
  done = true;
  responder.join();

  EXPECT_EQ(connected, 1);
  EXPECT_EQ(link.settings.model, 0);  // forgotten on disconnect
  EXPECT_TRUE(capture.Contains("VerCommand found \"TZ3K 2.04\" ver 204"));
  EXPECT_EQ(disconnected, 1);
  EXPECT_FALSE(VSIsOpen(&link));
  // The port was really let go: another record may open it now.
  VoroSerial other(SilentLog(), context);
  EXPECT_EQ(VSOpen(&other, pty.Path().c_str(), 9600), 1);
}

}  // namespace
}  // namespace vorobsl
