#include "serial/linux_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "host/result_codes.h"
#include "serial/voro_serial.h"
#include "tests/support/child_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_dir.h"

namespace vorobsl {
namespace {

using testing::ChildProcess;
using testing::LogCapture;
using testing::PtyPair;
using testing::TempDir;

constexpr const char* kSocat = "/usr/bin/socat";

// True once process pid has path's device open (a child takes a moment to get
// there); false after 5 s.
bool AwaitHolding(pid_t pid, const std::string& path) {
  namespace fs = std::filesystem;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (int i = 0; i < 500; ++i) {
    std::error_code error;
    const fs::path device = fs::canonical(path, error);
    for (const fs::directory_entry& fd : fs::directory_iterator(fds, error)) {
      if (!error && fs::read_symlink(fd.path(), error) == device) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// An emulator built on openpty(): a child process holding both ends of a
// pseudo-terminal, as instrument emulators do, until the test ends.
class OpenptyPeer {
 public:
  OpenptyPeer() {
    int report[2];
    if (pipe(report) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      int master = -1;
      int slave = -1;
      char name[64] = {};
      if (openpty(&master, &slave, name, nullptr, nullptr) != 0 ||
          write(report[1], name, sizeof name) != sizeof name) {
        _exit(1);
      }
      for (;;)
        pause();
    }
    close(report[1]);
    char name[64] = {};
    if (pid_ > 0 && read(report[0], name, sizeof name) == sizeof name) slave_ = name;
    close(report[0]);
  }
  ~OpenptyPeer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  OpenptyPeer(const OpenptyPeer&) = delete;
  OpenptyPeer& operator=(const OpenptyPeer&) = delete;

  const std::string& SlavePath() const { return slave_; }

 private:
  pid_t pid_ = -1;
  std::string slave_;
};

class LinuxPortTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty_.Ok()); }

  std::string Read(VoroSerial* port, size_t capacity) {
    std::string out(capacity, '\0');
    size_t got = 0;
    VSRead(port, out.data(), capacity, &got);
    out.resize(got);
    return out;
  }

  // path opens while only its own peer holds it, is in use while a terminal
  // program holds it with a plain open, and is free again once that ends.
  void ExpectInUseOnlyWhileAnotherHolds(const std::string& path) {
    VoroSerial port(capture_.Log(), context_);
    ASSERT_EQ(VSOpen(&port, path.c_str(), 9600), 1) << path;
    VSClose(&port);
    ChildProcess holder("/bin/sh", {"-c", "exec sleep 30 <>" + path});
    ASSERT_TRUE(holder.Started());
    ASSERT_TRUE(AwaitHolding(holder.Pid(), path));
    EXPECT_EQ(VSOpen(&port, path.c_str(), 9600), kPortInUse) << path;
    holder.Stop();
    EXPECT_EQ(VSOpen(&port, path.c_str(), 9600), 1) << path;
  }

  PtyPair pty_;
  LogCapture capture_;
  EngineContext context_;  // the system's clock and ports
};

TEST_F(LinuxPortTest, RoundTripOverAPseudoTerminal) {
  VoroSerial port(capture_.Log(), context_);
  ASSERT_EQ(VSOpen(&port, pty_.Path().c_str(), 9600), 1);
  size_t written = 0;
  EXPECT_EQ(VSWrite(&port, "get -ver\r", 9, &written), 9);
  EXPECT_EQ(pty_.Receive(), "get -ver\r");

  ASSERT_TRUE(pty_.Send("\rTZ3K 2.04\r>"));
  EXPECT_EQ(VSWait(&port, 1000, '>'), '>');
  EXPECT_EQ(Read(&port, 64), "\rTZ3K 2.04\r>");
  EXPECT_EQ(VSClose(&port), 1);
}

TEST_F(LinuxPortTest, MissingDevicesAreRefused) {
  VoroSerial port(capture_.Log(), context_);
  EXPECT_EQ(VSOpen(&port, "/dev/vorobsl-no-such-port", 9600), kPortNotFound);
  EXPECT_EQ(VSClose(&port), 0);
  EXPECT_EQ(VSOpen(&port, "ttyVOROBSL99", 9600), kPortNotFound);
  EXPECT_TRUE(capture_.Has("ttyVOROBSL99", "VSOpen failed to open comm port (error 2)"));
}

// A stable name as udev makes it, of 60 to 120 characters, opens the device it
// leads to.
TEST_F(LinuxPortTest, LinksWithLongNamesOpen) {
  TempDir dir;
  for (const size_t length : {60u, 61u, 100u, 120u}) {
    const std::string stem = (dir.Path() / "usb-").string();
    const std::string link = stem + std::string(length - stem.size(), 'x');
    ASSERT_EQ(link.size(), length);
    std::filesystem::create_symlink(pty_.Path(), link);
    VoroSerial port(capture_.Log(), context_);
    EXPECT_EQ(VSOpen(&port, link.c_str(), 9600), 1) << length;
    EXPECT_EQ(VSClose(&port), 1);
    std::filesystem::remove(link);
  }
}

// Paths the system opens but that are no serial port get one code of their
// own, never a code that means something else (-21 "no answer" for EISDIR);
// the log quotes the system's error number.
TEST_F(LinuxPortTest, WhatIsNoSerialPortSaysSo) {
  TempDir dir;
  testing::WriteFileBytes(dir.File("file"), "not a port");
  struct Case {
    std::string path;
    int error;
  };
  const Case cases[] = {
      {dir.Path().string(), EISDIR},
      {dir.File("file"), ENOTTY},
      {"/dev/null", ENOTTY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    VoroSerial port(capture_.Log(), context_);
    EXPECT_EQ(VSOpen(&port, c.path.c_str(), 9600), kNotSerialPort);
    EXPECT_TRUE(capture_.Has(
        c.path, "VSOpen failed to open comm port (error " + std::to_string(c.error) + ")"));
    EXPECT_EQ(VSClose(&port), 0);
  }
}

// Names no port can have, and a process out of descriptors: each is said as
// what it is, never as "no serial port".
TEST_F(LinuxPortTest, ANameTooLongIsNoPortAndNoDescriptorLeftIsOutOfResources) {
  VoroSerial port(capture_.Log(), context_);
  EXPECT_EQ(VSOpen(&port, ("/dev/" + std::string(300, 'a')).c_str(), 9600), kPortNotFound);
  EXPECT_EQ(VSOpen(&port, ("socket://" + std::string(300, 'a') + ":4000").c_str(), 9600),
            kPortNotFound);

  // Every descriptor below the limit is taken: the lowest free one is the limit.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  const int lowestFree = open("/dev/null", O_RDONLY);
  ASSERT_GE(lowestFree, 0);
  close(lowestFree);
  rlimit full = saved;
  full.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &full), 0);
  const int device = VSOpen(&port, pty_.Path().c_str(), 9600);
  const int network = VSOpen(&port, "socket://127.0.0.1:4000", 9600);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(device, kOutOfMemory);
  EXPECT_EQ(network, kOutOfMemory);
}

TEST_F(LinuxPortTest, PortHeldElsewhereIsInUse) {
  // Root is not kept out by TIOCEXCL, so hold the lock the way another program would.
  const int holder = open(pty_.Path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  VoroSerial port(capture_.Log(), context_);
  EXPECT_EQ(VSOpen(&port, pty_.Path().c_str(), 9600), kPortInUse);
  close(holder);

  VoroSerial first(capture_.Log(), context_);
  ASSERT_EQ(VSOpen(&first, pty_.Path().c_str(), 9600), 1);
  EXPECT_EQ(VSOpen(&port, pty_.Path().c_str(), 9600), kPortInUse);
}

// A terminal program holds the port with a plain open and no lock; as root
// even the exclusive flag would not stop us.
TEST_F(LinuxPortTest, PortAnotherProcessHasOpenIsInUse) {
  ExpectInUseOnlyWhileAnotherHolds(pty_.Path());
}

// The far end of a virtual port keeps its slave open itself: it is the line,
// not a competitor for it.
TEST_F(LinuxPortTest, APseudoTerminalsOwnPeerDoesNotHoldIt) {
  OpenptyPeer peer;
  ASSERT_FALSE(peer.SlavePath().empty());
  ExpectInUseOnlyWhileAnotherHolds(peer.SlavePath());
}

// socat's pair: two pseudo-terminals whose masters socat joins, each slave
// held by socat too. Either end is free, and bytes cross from one to the other.
TEST_F(LinuxPortTest, BothEndsOfASocatPairAreFree) {
  TempDir links;
  const std::string a = links.File("a");
  const std::string b = links.File("b");
  ChildProcess socat(kSocat, {"pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
  ASSERT_TRUE(socat.Started());
  ASSERT_TRUE(AwaitHolding(socat.Pid(), a) && AwaitHolding(socat.Pid(), b));
  VoroSerial endA(capture_.Log(), context_);
  VoroSerial endB(capture_.Log(), context_);
  ASSERT_EQ(VSOpen(&endA, a.c_str(), 9600), 1);
  ASSERT_EQ(VSOpen(&endB, b.c_str(), 9600), 1);
  ASSERT_EQ(VSWrite(&endA, "across>", 7, nullptr), 7);
  EXPECT_EQ(VSWait(&endB, 2000, '>'), '>');
  EXPECT_EQ(Read(&endB, 16), "across>");
  VSClose(&endB);
  ExpectInUseOnlyWhileAnotherHolds(b);
}

TEST_F(LinuxPortTest, LiveUucpLockFileMeansInUse) {
  TempDir locks;
  const std::string lockFile =
      locks.File("LCK.." + std::filesystem::path(pty_.Path()).filename().string());
  struct Case {
    std::string content;
    int result;
  };
  const Case cases[] = {
      {"     " + std::to_string(getppid()) + "\n", kPortInUse},  // a live process
      {"  99999999\n", 1},                                       // stale: no such process
      {"     " + std::to_string(getpid()) + "\n", 1},            // our own
      {"garbage\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    testing::WriteFileBytes(lockFile, c.content);
    LinuxPort port(locks.Path().string());
    EXPECT_EQ(port.Open(pty_.Path().c_str()), c.result);
    port.Close();
  }
}

// The journal records a port by the udev link that follows its adapter to
// another ttyUSB number.
TEST_F(LinuxPortTest, AStableNameFollowsTheAdapter) {
  TempDir byId;
  const std::string link = (byId.Path() / "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0").string();
  std::filesystem::create_symlink(pty_.Path(), link);
  EXPECT_EQ(StablePortName(pty_.Path(), byId.Path().string()), link);
  EXPECT_EQ(StablePortName(link, byId.Path().string()), link);
  EXPECT_EQ(StablePortName("ttyVOROBSL99", byId.Path().string()), "ttyVOROBSL99");
}

// A USB adapter's latency timer is at its shortest while the port is open,
// and as it was once it closes; a port without one opens all the same.
TEST_F(LinuxPortTest, AnAdaptersLatencyTimerIsShortWhileOpen) {
  TempDir sys;
  const std::string name = std::filesystem::canonical(pty_.Path()).filename().string();
  const std::filesystem::path device = sys.Path() / "class" / "tty" / name / "device";
  std::filesystem::create_directories(device);
  const std::string timer = (device / "latency_timer").string();
  testing::WriteFileBytes(timer, "16\n");
  LinuxPort port(kUucpLockDir, sys.Path().string());
  ASSERT_EQ(port.Open(pty_.Path().c_str()), 1);
  EXPECT_EQ(testing::ReadFileBytes(timer), "1");
  EXPECT_EQ(port.Close(), 1);
  EXPECT_EQ(testing::ReadFileBytes(timer), "16\n");

  std::filesystem::remove(timer);
  ASSERT_EQ(port.Open(pty_.Path().c_str()), 1);
  EXPECT_EQ(port.Close(), 1);
}

TEST_F(LinuxPortTest, ClosedPortCanBeOpenedAgain) {
  VoroSerial port(capture_.Log(), context_);
  ASSERT_EQ(VSOpen(&port, pty_.Path().c_str(), 9600), 1);
  ASSERT_EQ(VSClose(&port), 1);
  ASSERT_EQ(VSOpen(&port, pty_.Path().c_str(), 9600), 1);
  ASSERT_TRUE(pty_.Send("again>"));
  EXPECT_EQ(VSWait(&port, 1000, '>'), '>');
  EXPECT_EQ(Read(&port, 16), "again>");
}

TEST_F(LinuxPortTest, SilenceReadsNothingAfterTheFirstByteWait) {
  VoroSerial port(capture_.Log(), context_);
  ASSERT_EQ(VSOpen(&port, pty_.Path().c_str(), 9600), 1);
  EXPECT_EQ(VSWait(&port, 150, '>'), 0);
  EXPECT_EQ(Read(&port, 16), "");
}

TEST_F(LinuxPortTest, FarEndHangingUpEndsTheWaitWithAClosedPort) {
  VoroSerial port(capture_.Log(), context_);
  ASSERT_EQ(VSOpen(&port, pty_.Path().c_str(), 9600), 1);
  std::thread hangUp([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pty_.CloseFarEnd();
  });
  // Without the hang-up this would time out with 0 after 20 s.
  EXPECT_EQ(VSWait(&port, 20000, '>'), kPortClosed);
  hangUp.join();
  EXPECT_TRUE(capture_.Contains("VSWait ReadFile failed (error 21)"));
}

}  // namespace
}  // namespace vorobsl
