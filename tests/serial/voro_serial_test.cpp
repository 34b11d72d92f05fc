/*
 * Drives the platform-independent serial layer through a scripted FakeLine and a VirtualClock, so
 * time is counted in virtual milliseconds and no device is touched. The fake stands behind the
 * EngineContext seams that port_ is built with. Each test queues expected writes and timed replies
 * on line_, then checks what VSOpen, VSWrite, VSWait, VSRead, VSPurge and VSHostBaud return. It
 * also checks the record's fields, the line's counters and the log. VSWait pulls bytes from the
 * line into the record's read buffer, and VSRead serves an answer the wait completed from that
 * buffer.
 */
#include "serial/voro_serial.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/result_codes.h"
#include "tests/support/fake_port.h"
#include "tests/support/log_capture.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl {
namespace {

using testing::FakeLine;
using testing::LogCapture;
using testing::VirtualClock;

class VoroSerialTest : public ::testing::Test {
 protected:
  // port_ is built from capture_ and context_, so those must be declared before it; context_ in
  // turn needs line_, and line_ needs clock_, so the member order below must be kept.
  VoroSerialTest() : port_(capture_.Log(), context_) {}

  // Baud 0 asks for the default rate, which the first test shows to be 9600.
  void Open() { ASSERT_EQ(VSOpen(&port_, "COM3", 0), 1); }
  // When given, result receives VSRead's return code; the string keeps only the got bytes.
  std::string Read(size_t capacity, int* result = nullptr) {
    std::string out(capacity, '\0');
    size_t got = 0;
    const int r = VSRead(&port_, out.data(), capacity, &got);
    if (result != nullptr) *result = r;
    out.resize(got);
    return out;
  }
  int Send(const std::string& bytes) {
    size_t written = 0;
    return VSWrite(&port_, bytes.data(), bytes.size(), &written);
  }

  VirtualClock clock_;
  FakeLine line_{clock_};
  EngineContext context_{line_.Seams()};
  LogCapture capture_;
  VoroSerial port_;
};

TEST_F(VoroSerialTest, OpensAt9600ByDefaultAndClosesOnce) {
  Open();
  EXPECT_STREQ(port_.name, "COM3");
  EXPECT_EQ(port_.baud, 9600u);
  EXPECT_EQ(line_.LastConfiguredBaud(), 9600u);
  EXPECT_NE(port_.readBuffer, nullptr);
  EXPECT_TRUE(
      capture_.Has("COM3", "VSOpen successfully opened and configured comm port at 9600 baud"));

  EXPECT_EQ(VSClose(&port_), 1);
  EXPECT_NE(port_.readBuffer, nullptr);  // kept with the record for its next open
  EXPECT_TRUE(capture_.Has("COM3", "VSClose closed comm port"));
  // A second close finds nothing open and returns 0, and the line has still been closed only once.
  EXPECT_EQ(VSClose(&port_), 0);
  EXPECT_EQ(line_.Closes(), 1);
}

// udev's stable names run past 100 characters: the port opens by its whole
// name, and the log names it by its end.
TEST_F(VoroSerialTest, OpensANameOfAnyLengthAndLogsItsEnd) {
  const std::string name =
      "/dev/serial/by-id/usb-Silicon_Labs_CP2102N_USB_to_UART_Bridge_Controller_"
      "5c3a1b2e9d47ed11a0f3c8e6d2b14f07-if00-port0";
  ASSERT_GT(name.size(), 100u);
  ASSERT_EQ(VSOpen(&port_, name.c_str(), 0), 1);
  EXPECT_EQ(line_.OpenedName(), name);
  EXPECT_EQ(port_.path, name);
  // A name too long for the record is shown as "..." plus its last 61 characters, 64 characters in
  // all, while path keeps the whole name.
  const std::string shown = "..." + name.substr(name.size() - 61);
  EXPECT_STREQ(port_.name, shown.c_str());
  EXPECT_TRUE(capture_.Has(shown.c_str(),
                           "VSOpen successfully opened and configured comm port at 9600 baud"));
}

TEST_F(VoroSerialTest, OpeningAgainClosesTheEarlierPortFirst) {
  Open();
  Open();
  EXPECT_EQ(line_.Opens(), 2);
  EXPECT_EQ(line_.Closes(), 1);
  // The already-open note is logged under the generic tag rather than under the port's name.
  EXPECT_TRUE(capture_.Has("VoroSerial", "VSOpen found port \"3\" already open"));
}

TEST_F(VoroSerialTest, FailedOpenLeavesARecordThatIsNotOpen) {
  line_.FailOpen(kPortNotFound);
  EXPECT_EQ(VSOpen(&port_, "COM9", 9600), kPortNotFound);
  EXPECT_TRUE(capture_.Has("COM9", "VSOpen failed to open comm port (error 2)"));
  EXPECT_FALSE(VSIsOpen(&port_));
  EXPECT_EQ(VSClose(&port_), 0);
  // Like an invalid handle: the operation is tried and fails as a closed port.
  EXPECT_EQ(Send("x"), kPortClosed);
  // Unlike a never-opened record, the record of a failed open passes the write on to the line,
  // which fails it as a closed port.
  EXPECT_TRUE(capture_.Has("COM9", "VSWrite WriteFile failed (error 21)"));
}

TEST_F(VoroSerialTest, ConfigurationFailuresKeepThePortOpenUntilClosed) {
  line_.FailConfigure(-25, ConfigureStep::kReadSettings);
  // The failing step's negative code comes back unchanged and is logged as its positive number,
  // and the line stays open.
  EXPECT_EQ(VSOpen(&port_, "COM3", 0), -25);
  EXPECT_TRUE(capture_.Has("COM3", "VSOpen failed to retreive DCB on comm port (error 25)"));
  EXPECT_TRUE(line_.IsOpen());

  line_.FailConfigure(-22, ConfigureStep::kApplySettings);
  EXPECT_EQ(VSOpen(&port_, "COM3", 0), -22);
  EXPECT_TRUE(capture_.Has("COM3", "VSOpen failed to apply DCB on comm port (error 22)"));
  // Close succeeds after an open that failed in configuration, because the line was left open.
  EXPECT_EQ(VSClose(&port_), 1);
  EXPECT_FALSE(line_.IsOpen());
}

TEST_F(VoroSerialTest, NeverOpenedRecordReportsAClosedPort) {
  char buffer[kReadBufferSize] = {};
  // Gives the record a buffer so that the closed-port checks are reached. Once the buffer is gone,
  // VSRead answers kOutOfMemory even though the port is closed.
  port_.readBuffer = std::make_unique<char[]>(kReadBufferSize);  // as an owner that wants one
  size_t got = 0;
  EXPECT_EQ(Send("x"), kPortClosed);
  EXPECT_EQ(VSWait(&port_, 100, '>'), kPortClosed);
  EXPECT_EQ(VSRead(&port_, buffer, 10, &got), kPortClosed);
  EXPECT_TRUE(capture_.Has("VoroSerial", "VSWrite tried to write to a closed port"));
  EXPECT_TRUE(capture_.Has("VoroSerial", "VSWait tried to operate on a closed port"));
  EXPECT_TRUE(capture_.Has("VoroSerial", "VSRead tried to read from a closed port"));
  port_.readBuffer.reset();
  EXPECT_EQ(VSRead(&port_, buffer, 10, &got), kOutOfMemory);
}

TEST_F(VoroSerialTest, AnswerInTwoPiecesIsReadWithoutTouchingThePortAgain) {
  Open();
  // The reply comes in two pieces, "ab" at once and "c\r" 150 virtual ms later, and the wait
  // returns as soon as the terminator shows, at 150 ms.
  line_.Expect("get\r").Reply("ab", 0).Reply("c\r", 150);
  EXPECT_EQ(Send("get\r"), 4);
  EXPECT_EQ(VSWait(&port_, 1000, '\r'), '\r');
  EXPECT_TRUE(capture_.Contains("VSWait found '\r' in 150 ms"));
  const uint32_t before = clock_.Milliseconds();
  EXPECT_EQ(Read(20), "abc\r");
  // The clock not moving shows that VSRead served the four bytes from the buffer VSWait filled,
  // without touching the line.
  EXPECT_EQ(clock_.Milliseconds(), before);
  EXPECT_TRUE(capture_.Has("COM3", "VSRead read 4 bytes from gReadBuffer"));
}

TEST_F(VoroSerialTest, SilentLineTimesOutWithZeroAndNothingToRead) {
  Open();
  const uint32_t start = clock_.Milliseconds();
  EXPECT_EQ(VSWait(&port_, 1000, '>'), 0);
  const uint32_t waited = clock_.Milliseconds() - start;
  // Waiting goes in 100 ms passes, so a 1000 ms time-out ends after 11 passes, at 1100 ms, which
  // is the figure the log shows.
  EXPECT_GT(waited, 1000u);
  EXPECT_LE(waited, 1100u);
  EXPECT_TRUE(capture_.Contains("VSWait read 0 bytes, but never found '>' in 1100 ms"));
  int r = 0;
  EXPECT_EQ(Read(20, &r), "");
  // A read after a silent time-out returns 0 along with no bytes.
  EXPECT_EQ(r, 0);
}

TEST_F(VoroSerialTest, PartialAnswerStaysReadableAfterTheTimeOut) {
  Open();
  line_.Expect("q\r").Reply("par");
  Send("q\r");
  EXPECT_EQ(VSWait(&port_, 300, '>'), 0);
  // Bytes gathered by a wait that timed out remain in the buffer for VSRead.
  EXPECT_EQ(Read(20), "par");
}

TEST_F(VoroSerialTest, AnswerLongerThanTheCapacityIsCutAndTheNextReadGoesToThePort) {
  Open();
  line_.Expect("q\r").Reply("0123456789>");
  Send("q\r");
  ASSERT_EQ(VSWait(&port_, 500, '>'), '>');
  // Only capacity bytes are returned. The other seven bytes of the answer are dropped, so the next
  // read goes to the line and gets the newly fed bytes.
  EXPECT_EQ(Read(4), "0123");
  line_.Feed("XY");
  EXPECT_EQ(Read(4), "XY");
}

TEST_F(VoroSerialTest, TerminatorFromAnEarlierAnswerIsNotFoundAgain) {
  Open();
  line_.Expect("a\r").Reply("one>");
  Send("a\r");
  ASSERT_EQ(VSWait(&port_, 500, '>'), '>');
  // The second wait starts afresh and does not find the terminator still sitting unread in the
  // buffer.
  EXPECT_EQ(VSWait(&port_, 500, '>'), 0);
}

TEST_F(VoroSerialTest, LongWaitsBackOffAfterSevenQuickPasses) {
  Open();
  clock_.RecordSleeps();
  EXPECT_EQ(VSWait(&port_, 1000, '>'), 0);
  const std::vector<uint32_t> quick(11, 100);
  // A 1000 ms wait sleeps 100 ms on every pass.
  EXPECT_EQ(clock_.Sleeps(), quick);

  clock_.RecordSleeps();
  const size_t before = clock_.Sleeps().size();
  EXPECT_EQ(VSWait(&port_, 1500, '>'), 0);
  // Keeps only the sleeps recorded during the second wait.
  const std::vector<uint32_t> paced(clock_.Sleeps().begin() + static_cast<long>(before),
                                    clock_.Sleeps().end());
  // A 1500 ms wait sleeps 100 ms seven times, then alternates 200 ms and 100 ms, for 1600 ms over
  // 13 sleeps.
  const std::vector<uint32_t> expected = {100, 100, 100, 100, 100, 100, 100,
                                          200, 100, 200, 100, 200, 100};
  EXPECT_EQ(paced, expected);
}

TEST_F(VoroSerialTest, WithoutAPreciseClockWaitFallsBackToAPlainWait) {
  Open();
  // Set beforehand so the test can show that the fallback clears it.
  port_.answerComplete = true;
  clock_.SetPrecise(false);
  const uint32_t start = clock_.Milliseconds();
  EXPECT_EQ(VSWait(&port_, 700, '>'), 0);
  // Without a precise clock the wait sleeps exactly the time-out and returns 0.
  EXPECT_EQ(clock_.Milliseconds() - start, 700u);
  EXPECT_FALSE(port_.answerComplete);
  EXPECT_TRUE(capture_.Has("COM3", "VSWait forced to wait msTimeout (700 ms)"));
}

TEST_F(VoroSerialTest, SerialFailuresAreLoggedAndPassedUp) {
  Open();
  line_.Expect("w\r").FailWrite(-5);
  // A write failure comes back as the line's own code, and a read failure met during a wait
  // surfaces as VSWait's result.
  EXPECT_EQ(Send("w\r"), -5);
  EXPECT_TRUE(capture_.Has("COM3", "VSWrite WriteFile failed (error 5)"));

  line_.Expect("r\r").FailRead(kPortClosed);
  Send("r\r");
  EXPECT_EQ(VSWait(&port_, 500, '>'), kPortClosed);
  EXPECT_TRUE(capture_.Has("COM3", "VSWait ReadFile failed (error 21)"));
}

TEST_F(VoroSerialTest, PurgeEmptiesTheBufferAndDiscardsPendingInput) {
  Open();
  line_.Expect("a\r").Reply("stale>");
  Send("a\r");
  ASSERT_EQ(VSWait(&port_, 500, '>'), '>');
  line_.Feed("late");
  EXPECT_EQ(VSPurge(&port_, 1), 0);
  // The purge leaves an empty string in the buffer and asks the line to drop its pending input
  // once.
  EXPECT_EQ(port_.readBuffer[0], '\0');
  EXPECT_EQ(line_.Purges(), 1);
  // With answerComplete cleared, the empty read shows that the fed "late" bytes were discarded as
  // well.
  port_.answerComplete = false;
  EXPECT_EQ(Read(20), "");
}

TEST_F(VoroSerialTest, HostBaudChangesOnlyWhatIsNeeded) {
  // With no port opened there is no name to reconfigure. Once open, an unchanged rate returns 0,
  // and a new rate returns 1 and is applied to both the record and the line.
  EXPECT_EQ(VSHostBaud(&port_, 19200), kNoPortName);
  Open();
  EXPECT_EQ(VSHostBaud(&port_, 9600), 0);
  EXPECT_EQ(VSHostBaud(&port_, 19200), 1);
  EXPECT_EQ(port_.baud, 19200u);
  EXPECT_EQ(line_.LastConfiguredBaud(), 19200u);
}

}  // namespace
}  // namespace vorobsl
