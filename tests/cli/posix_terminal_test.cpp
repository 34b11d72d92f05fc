// Keys typed during a run stay off the terminal, and the terminal gets its
// settings back however the program ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "cli/terminal.h"
#include "tests/support/pty_pair.h"

namespace vorobsl::cli {
namespace {

using testing::PtyPair;

enum class Ending { kReturn, kSignal, kExit };

// Runs a child whose standard input is the pseudo-terminal's: it hides keys,
// tells the test (one byte on ready), waits for the go (one byte on go) and
// ends as told.
pid_t StartQuietChild(const PtyPair& pty, Ending ending, int ready[2], int go[2]) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int terminal = open(pty.Path().c_str(), O_RDWR | O_NOCTTY);
  dup2(terminal, STDIN_FILENO);
  {
    QuietKeys quiet;
    char byte = 'q';
    if (write(ready[1], &byte, 1) != 1) _exit(10);
    if (read(go[0], &byte, 1) != 1) _exit(11);
    if (ending == Ending::kSignal) raise(SIGTERM);
    if (ending == Ending::kExit) std::exit(0);
  }
  _exit(0);
}

bool Echoes(const std::string& path) {
  const int terminal = open(path.c_str(), O_RDWR | O_NOCTTY);
  termios settings{};
  tcgetattr(terminal, &settings);
  close(terminal);
  return (settings.c_lflag & ECHO) != 0 && (settings.c_lflag & ICANON) != 0;
}

TEST(PosixTerminalTest, KeysAreHiddenAndTheTerminalRestoredOnEveryEnding) {
  for (Ending ending : {Ending::kReturn, Ending::kSignal, Ending::kExit}) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    // Keep the terminal open so its settings live between the child's opens.
    const int keep = open(pty.Path().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_TRUE(Echoes(pty.Path()));
    int ready[2];
    int go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = StartQuietChild(pty, ending, ready, go);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);

    EXPECT_FALSE(Echoes(pty.Path()));
    pty.Send("abc");
    EXPECT_EQ(pty.Receive(200), "") << "typed keys were echoed";

    ASSERT_EQ(write(go[1], &byte, 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(ending == Ending::kSignal, WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_TRUE(Echoes(pty.Path())) << "ending " << static_cast<int>(ending);
    for (int fd : {ready[0], ready[1], go[0], go[1], keep})
      close(fd);
  }
}

}  // namespace
}  // namespace vorobsl::cli
