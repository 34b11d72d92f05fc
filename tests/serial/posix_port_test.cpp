/*
 * Runs the serial port functions against a real pseudo-terminal, whose far end the PtyPair fixture
 * plays as the device: a write shows up there, and what it sends comes back through VSWait and
 * VSRead. SetUp makes a fresh pair for each test and stops the test at once if none could be made.
 * Besides the round trip, the tests cover refusals at open, the hold an open port keeps against a
 * second open, reopening after close, a silent line and a far end that hangs up mid-wait.
 * LogCapture lets them check the logged text.
 */
#include "serial/posix_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "host/result_codes.h"
#include "serial/voro_serial.h"
#include "tests/support/log_capture.h"
#include "tests/support/pty_pair.h"

namespace vorobsl {
namespace {

using testing::LogCapture;
using testing::PtyPair;

class PosixPortTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty_.Ok()); }

  // Sizes the buffer to capacity, lets VSRead fill it, then shrinks the string to the count
  // reported in got, so an empty string means nothing was read; VSRead's return value is dropped
  // here.
  std::string Read(VoroSerial* port, size_t capacity) {
    std::string out(capacity, '\0');
    size_t got = 0;
    VSRead(port, out.data(), capacity, &got);
    out.resize(got);
    return out;
  }

  PtyPair pty_;
  LogCapture capture_;
};

TEST_F(PosixPortTest, RoundTripOverAPseudoTerminal) {
  VoroSerial port(capture_.Log());
  ASSERT_EQ(VSOpen(&port, pty_.Path().c_str(), 9600), 1);
  size_t written = 0;
  EXPECT_EQ(VSWrite(&port, "get -ver\r", 9, &written), 9);
  EXPECT_EQ(pty_.Receive(), "get -ver\r");

  ASSERT_TRUE(pty_.Send("\rTZ3K 2.04\r>"));
  // VSWait returns the terminator character itself once it has arrived, and by then the whole
  // reply is in the record's buffer for the read below.
  EXPECT_EQ(VSWait(&port, 1000, '>'), '>');
  EXPECT_EQ(Read(&port, 64), "\rTZ3K 2.04\r>");
  EXPECT_EQ(VSClose(&port), 1);
}

TEST_F(PosixPortTest, MissingDevicesAndOverlongNamesAreRefused) {
  VoroSerial port(capture_.Log());
  EXPECT_EQ(VSOpen(&port, "/dev/vorobsl-no-such-port", 9600), kPortNotFound);
  EXPECT_EQ(VSClose(&port), 0);
  // A bare name with no directory is also not found, and the failure is logged under the name
  // exactly as given.
  EXPECT_EQ(VSOpen(&port, "ttyVOROBSL99", 9600), kPortNotFound);
  EXPECT_TRUE(capture_.Has("ttyVOROBSL99", "VSOpen failed to open comm port (error 2)"));
  // A name exactly kPortNameLimit characters long is already refused, so accepted names stay below
  // the limit.
  EXPECT_EQ(VSOpen(&port, std::string(kPortNameLimit, 'x').c_str(), 9600), kOutOfRange);
}

TEST_F(PosixPortTest, PortHeldElsewhereIsInUse) {
  // Root is not kept out by TIOCEXCL, so hold the lock the way another program would.
  const int holder = open(pty_.Path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  VoroSerial port(capture_.Log());
  EXPECT_EQ(VSOpen(&port, pty_.Path().c_str(), 9600), kPortInUse);
  close(holder);

  VoroSerial first(capture_.Log());
  ASSERT_EQ(VSOpen(&first, pty_.Path().c_str(), 9600), 1);
  // While one record holds the port open, a second record's open is refused in the same way as
  // against the outside lock above.
  EXPECT_EQ(VSOpen(&port, pty_.Path().c_str(), 9600), kPortInUse);
}

TEST_F(PosixPortTest, ClosedPortCanBeOpenedAgain) {
  VoroSerial port(capture_.Log());
  ASSERT_EQ(VSOpen(&port, pty_.Path().c_str(), 9600), 1);
  ASSERT_EQ(VSClose(&port), 1);
  ASSERT_EQ(VSOpen(&port, pty_.Path().c_str(), 9600), 1);
  ASSERT_TRUE(pty_.Send("again>"));
  EXPECT_EQ(VSWait(&port, 1000, '>'), '>');
  EXPECT_EQ(Read(&port, 16), "again>");
}

TEST_F(PosixPortTest, SilenceReadsNothingAfterTheFirstByteWait) {
  VoroSerial port(capture_.Log());
  ASSERT_EQ(VSOpen(&port, pty_.Path().c_str(), 9600), 1);
  // Timing out returns 0, and no bytes are left behind for VSRead.
  EXPECT_EQ(VSWait(&port, 150, '>'), 0);
  EXPECT_EQ(Read(&port, 16), "");
}

TEST_F(PosixPortTest, FarEndHangingUpEndsTheWaitWithAClosedPort) {
  VoroSerial port(capture_.Log());
  ASSERT_EQ(VSOpen(&port, pty_.Path().c_str(), 9600), 1);
  std::thread hangUp([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pty_.CloseFarEnd();
  });
  // Without the hang-up this would time out with 0 after 20 s.
  EXPECT_EQ(VSWait(&port, 20000, '>'), kPortClosed);
  // Joined before the test ends, because the thread reaches pty_ through this.
  hangUp.join();
  EXPECT_TRUE(capture_.Contains("VSWait ReadFile failed (error 21)"));
}

}  // namespace
}  // namespace vorobsl
