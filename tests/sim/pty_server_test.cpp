// The simulator on a real pseudo-terminal, reached through the engine's
// termios port: the vorobsl-sim program (first line, link, signals, trace,
// state file) and a server thread inside the test.
#include "sim/pty_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "log/voro_log.h"
#include "serial/voro_serial.h"
#include "tests/sim/pty_fixture.h"
#include "tests/sim/sim_fixture.h"
#include "tests/support/temp_dir.h"

namespace vorobsl::sim {
namespace {

using testing::Exchange;
using testing::Faults;
using testing::Frame;
using testing::MakeInstrument;
using testing::ServedInstrument;
using testing::SimProcess;
using vorobsl::testing::ReadFileBytes;
using vorobsl::testing::TempDir;

// One exchange on a port opened by path through the termios backend.
std::string AskAt(const std::string& path, const std::string& command, char terminator) {
  // Each call builds its own context and port, so every exchange opens and closes the
  // pseudo-terminal afresh, as a separate connection would.
  EngineContext portContext;
  VoroSerial port(SilentLog(), portContext);
  // The text "(not opened)" matches no expected answer, so a failed open shows up in the EXPECT
  // that compares the result.
  if (VSOpen(&port, path.c_str(), 9600) != 1) return "(not opened)";
  const std::string answer = Exchange(&port, command, terminator);
  VSClose(&port);
  return answer;
}

TEST(SimProgramTest, ServesOnAPseudoTerminalUntilTerminated) {
  TempDir dir;
  const std::string link = dir.File("tz3k");
  // --link asks the program for a symbolic link at this path; the test expects it to point at the
  // pseudo-terminal and to be gone after the program stops.
  SimProcess sim({"--model", "tz3k", "--link", link, "--trace"});
  // The first line the program writes on stdout is taken as the pseudo-terminal's path.
  const std::string path = sim.FirstLine();
  ASSERT_TRUE(path.starts_with("/dev/pts/")) << path;
  EXPECT_EQ(std::filesystem::read_symlink(link).string(), path);

  // Asking through the link and then through the path reaches the same instrument, so both names
  // lead to one served line.
  EXPECT_EQ(AskAt(link, "get -ver\r", '>'), "\rTZ3K 2.03\r>");
  EXPECT_EQ(AskAt(path, "get -batt\r", '>'), "\r85\r>");
  EXPECT_EQ(sim.Stop(), 0);
  EXPECT_FALSE(std::filesystem::is_symlink(link)) << "the link goes with the program";
  // With --trace, stderr logs each direction with a carriage return written as the two characters
  // backslash and r: "host >" for what arrived and "sim  <" for what was sent.
  EXPECT_NE(sim.Errors().find("host > get -ver\\r"), std::string::npos) << sim.Errors();
  EXPECT_NE(sim.Errors().find("sim  < \\rTZ3K 2.03\\r>"), std::string::npos);
}

TEST(SimProgramTest, StateFileCarriesAnInterruptedUpdateToTheNextRun) {
  TempDir dir;
  const std::string state = dir.File("tz3k.state");
  {
    // "Tz3k" here and "tz3k" above are both accepted as the model.
    SimProcess sim({"--model", "Tz3k", "--state-file", state});
    const std::string path = sim.FirstLine();
    EngineContext portContext;
    VoroSerial port(SilentLog(), portContext);
    ASSERT_EQ(VSOpen(&port, path.c_str(), 9600), 1);
    // The steps boot, "\r" answered by '$', "P" answered by '#', and then one framed X command
    // leave the instrument mid-update when the port is closed without going further.
    EXPECT_EQ(Exchange(&port, "boot ZUPH\r", '\r'), "\rStarting VoroBSL\r");
    EXPECT_EQ(Exchange(&port, "\r", '$'), "$");
    EXPECT_EQ(Exchange(&port, "P", '#'), "#");
    EXPECT_EQ(Exchange(&port, Frame('X', "1100"), '\r'), "+\r");
    VSClose(&port);
    EXPECT_EQ(sim.Stop(), 0);
  }
  EXPECT_NE(ReadFileBytes(state).find("mode active-bootloader\n"), std::string::npos);

  // The second run reads the same state file, so it starts in the mode the first run saved rather
  // than in the application.
  SimProcess again({"--model", "Tz3k", "--state-file", state});
  const std::string path = again.FirstLine();
  EXPECT_EQ(AskAt(path, "\r", '\r'), "?\r") << "the second run finds the connection open";
  EXPECT_EQ(again.Stop(), 0);
}

TEST(SimProgramTest, RefusesBadOptionsWithAPointerToTheHelp) {
  SimProcess sim({"--model", "Tz4k"});
  // A refused command line prints no path, so the first stdout line is empty.
  EXPECT_EQ(sim.FirstLine(), "");
  EXPECT_EQ(sim.Stop(), 2);
  EXPECT_NE(sim.Errors().find("unknown model \"Tz4k\""), std::string::npos) << sim.Errors();
  EXPECT_NE(sim.Errors().find("Run \"vorobsl-sim --help\""), std::string::npos);
}

TEST(PtyServerTest, SeesThePortClosedAndOpenedAgain) {
  ServedInstrument served(
      MakeInstrument("Tz3k", Faults({"drop=1"}), SimMode::kActiveBootloader, QuickTiming()));
  EngineContext portContext;
  VoroSerial port(SilentLog(), portContext);
  ASSERT_EQ(VSOpen(&port, served.Path().c_str(), 9600), 1);
  EXPECT_EQ(Exchange(&port, Frame('g', ""), '\r'), "+3+\r");
  EXPECT_EQ(Exchange(&port, Frame('g', ""), '\r'), "") << "dropped";
  VSClose(&port);
  // The updater pauses between closing and opening a port, as this does.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(VSOpen(&port, served.Path().c_str(), 9600), 1);
  // The same server answers after the close and reopen, without restarting the thread.
  EXPECT_EQ(Exchange(&port, Frame('g', ""), '\r'), "+3+\r") << "plugged in again";
  VSClose(&port);
}

TEST(PtyServerTest, WireSpeedPacesTheAnswer) {
  ServedInstrument served(MakeInstrument("Tz3k", {}, SimMode::kApp, WireTiming()));
  const SimTiming timing = WireTiming();
  EngineContext portContext;
  VoroSerial port(SilentLog(), portContext);
  ASSERT_EQ(VSOpen(&port, served.Path().c_str(), 9600), 1);
  // Timing starts after the open, so only the exchange itself is measured; only a lower bound is
  // checked because scheduling can add time but not remove it.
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
