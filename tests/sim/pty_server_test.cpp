// The simulator on a real pseudo-terminal, reached through the engine's
// termios port: the vorobsl-sim program (first line, link, signals, trace,
// state file) and a server thread inside the test.
#include "sim/pty_server.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "serial/voro_serial.h"
#include "tests/sim/sim_fixture.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace vorobsl::sim {
namespace {

using testing::Exchange;
using testing::Faults;
using testing::Frame;
using testing::MakeInstrument;
using vorobsl::testing::ReadFileBytes;
using vorobsl::testing::TempDir;

// vorobsl-sim running as a child process, its output on pipes.
class SimProcess {
 public:
  explicit SimProcess(const std::vector<std::string>& arguments) {
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<char*> argv;
    std::string program = VOROBSL_SIM_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~SimProcess() {
    Stop();
    close(out_);
    close(err_);
  }

  // The first line it printed, without its line end.
  std::string FirstLine() {
    std::string line;
    char c = 0;
    pollfd entry{out_, POLLIN, 0};
    while (poll(&entry, 1, 5000) > 0 && read(out_, &c, 1) == 1 && c != '\n')
      line += c;
    return line;
  }
  // Asks it to stop (SIGTERM): its exit status, -1 when it did not exit normally.
  int Stop() {
    if (pid_ <= 0) return status_;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(err_, buffer, sizeof buffer)) > 0)
      errors_.append(buffer, static_cast<size_t>(n));
    return status_;
  }
  const std::string& Errors() const { return errors_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  int status_ = -1;
  std::string errors_;
};

// One exchange on a port opened by path through the termios backend.
std::string AskAt(const std::string& path, const std::string& command, char terminator) {
  VoroSerial port;
  if (VSOpen(&port, path.c_str(), 9600) != 1) return "(not opened)";
  const std::string answer = Exchange(&port, command, terminator);
  VSClose(&port);
  return answer;
}

TEST(SimProgramTest, ServesOnAPseudoTerminalUntilTerminated) {
  TempDir dir;
  const std::string link = dir.File("tz3k");
  SimProcess sim({"--model", "tz3k", "--link", link, "--trace"});
  const std::string path = sim.FirstLine();
  ASSERT_TRUE(path.starts_with("/dev/pts/")) << path;
  EXPECT_EQ(std::filesystem::read_symlink(link).string(), path);

  EXPECT_EQ(AskAt(link, "get -ver\r", '>'), "\rTZ3K 2.03\r>");
  EXPECT_EQ(AskAt(path, "get -batt\r", '>'), "\r85\r>");
  EXPECT_EQ(sim.Stop(), 0);
  EXPECT_FALSE(std::filesystem::is_symlink(link)) << "the link goes with the program";
  EXPECT_NE(sim.Errors().find("host > get -ver\\r"), std::string::npos) << sim.Errors();
  EXPECT_NE(sim.Errors().find("sim  < \\rTZ3K 2.03\\r>"), std::string::npos);
}

TEST(SimProgramTest, StateFileCarriesAnInterruptedUpdateToTheNextRun) {
  TempDir dir;
  const std::string state = dir.File("tz3k.state");
  {
    SimProcess sim({"--model", "Tz3k", "--state-file", state});
    const std::string path = sim.FirstLine();
    VoroSerial port;
    ASSERT_EQ(VSOpen(&port, path.c_str(), 9600), 1);
    EXPECT_EQ(Exchange(&port, "boot ZUPH\r", '\r'), "\rStarting VoroBSL\r");
    EXPECT_EQ(Exchange(&port, "\r", '$'), "$");
    EXPECT_EQ(Exchange(&port, "P", '#'), "#");
    EXPECT_EQ(Exchange(&port, Frame('X', "1100"), '\r'), "+\r");
    VSClose(&port);
    EXPECT_EQ(sim.Stop(), 0);
  }
  EXPECT_NE(ReadFileBytes(state).find("mode active-bootloader\n"), std::string::npos);

  SimProcess again({"--model", "Tz3k", "--state-file", state});
  const std::string path = again.FirstLine();
  EXPECT_EQ(AskAt(path, "\r", '\r'), "?\r") << "the second run finds the connection open";
  EXPECT_EQ(again.Stop(), 0);
}

TEST(SimProgramTest, RefusesBadOptionsWithTheUsage) {
  SimProcess sim({"--model", "Tz4k"});
  EXPECT_EQ(sim.FirstLine(), "");
  EXPECT_EQ(sim.Stop(), 2);
  EXPECT_NE(sim.Errors().find("unknown model \"Tz4k\""), std::string::npos) << sim.Errors();
  EXPECT_NE(sim.Errors().find("usage: vorobsl-sim --model NAME"), std::string::npos);
}

// A server thread inside the test; the instrument is looked at after it stopped.
class PtyServerTest : public ::testing::Test {
 protected:
  void Serve(std::unique_ptr<Instrument> instrument) {
    instrument_ = std::move(instrument);
    server_ = std::make_unique<PtyServer>(instrument_.get());
    ASSERT_EQ(server_->Open(), 1);
    thread_ = std::thread([this] { server_->Serve(stop_); });
  }
  void TearDown() override {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  std::unique_ptr<Instrument> instrument_;
  std::unique_ptr<PtyServer> server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(PtyServerTest, SeesThePortClosedAndOpenedAgain) {
  Serve(MakeInstrument("Tz3k", Faults({"drop=1"}), SimMode::kActiveBootloader, QuickTiming()));
  VoroSerial port;
  ASSERT_EQ(VSOpen(&port, server_->Path().c_str(), 9600), 1);
  EXPECT_EQ(Exchange(&port, Frame('g', ""), '\r'), "+3+\r");
  EXPECT_EQ(Exchange(&port, Frame('g', ""), '\r'), "") << "dropped";
  VSClose(&port);
  // The updater pauses between closing and opening a port, as this does.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(VSOpen(&port, server_->Path().c_str(), 9600), 1);
  EXPECT_EQ(Exchange(&port, Frame('g', ""), '\r'), "+3+\r") << "plugged in again";
  VSClose(&port);
}

TEST_F(PtyServerTest, WireSpeedPacesTheAnswer) {
  Serve(MakeInstrument("Tz3k", {}, SimMode::kApp, WireTiming()));
  const SimTiming timing = WireTiming();
  VoroSerial port;
  ASSERT_EQ(VSOpen(&port, server_->Path().c_str(), 9600), 1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Exchange(&port, "get -ver\r", '>'), "\rTZ3K 2.03\r>");
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Twenty of the command's and the answer's characters take 21 ms at 9600
  // baud; the answer delay and the rest come on top (rounded to whole ms).
  EXPECT_GE(elapsed, std::chrono::milliseconds(LineMs(timing, 20)));
  VSClose(&port);
}

}  // namespace
}  // namespace vorobsl::sim
