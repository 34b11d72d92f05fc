// The terminal on POSIX: isatty, TIOCGWINSZ and termios.
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "cli/terminal.h"

namespace vorobsl::cli {

namespace {

// What the signal handlers need: only plain data they may touch.
struct termios gSaved;
struct termios gQuiet;
volatile sig_atomic_t gQuietOn = 0;    // gQuiet is in force
volatile sig_atomic_t gInstalled = 0;  // handlers and the exit hook are in place

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void RestoreTerminal() {
  if (gQuietOn) {
    // TCSAFLUSH: the keys typed meanwhile would otherwise reach the shell.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &gSaved);
    gQuietOn = 0;
  }
}

// Restores the terminal, then lets the signal do what it would have done.
void OnEndingSignal(int number) {
  RestoreTerminal();
  signal(number, SIG_DFL);
  raise(number);
}

void OnStop(int) {
  const bool wasQuiet = gQuietOn != 0;
  RestoreTerminal();
  gQuietOn = wasQuiet ? 2 : 0;  // 2: stopped while quiet, to be hidden again
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
}

void OnContinue(int) {
  signal(SIGTSTP, OnStop);
  if (gQuietOn == 2) {
    tcsetattr(STDIN_FILENO, TCSANOW, &gQuiet);
    gQuietOn = 1;
  }
}

void Install() {
  if (gInstalled) return;
  gInstalled = 1;
  for (int number : kEndingSignals) {
    struct sigaction action {};
    sigaction(number, nullptr, &action);
    if (action.sa_handler == SIG_IGN) continue;  // e.g. SIGINT of a background job
    signal(number, OnEndingSignal);
  }
  signal(SIGTSTP, OnStop);
  signal(SIGCONT, OnContinue);
  std::atexit(RestoreTerminal);
}

void Apply() {
  if (gQuietOn == 0 && tcsetattr(STDIN_FILENO, TCSANOW, &gQuiet) == 0) gQuietOn = 1;
}

int Descriptor(Stream stream) {
  return stream == Stream::kIn    ? STDIN_FILENO
         : stream == Stream::kOut ? STDOUT_FILENO
                                  : STDERR_FILENO;
}

}  // namespace

bool IsTerminal(Stream stream) {
  return isatty(Descriptor(stream)) == 1;
}

int TerminalColumns(Stream stream) {
  winsize size{};
  if (ioctl(Descriptor(stream), TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

void WriteAsIs(Stream) {}

QuietKeys::QuietKeys() {
  if (!IsTerminal(Stream::kIn) || tcgetattr(STDIN_FILENO, &gSaved) != 0) return;
  gQuiet = gSaved;
  // Without canonical mode the line discipline does not collect a line to
  // redisplay either; signals (Ctrl+C) still work.
  gQuiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON));
  Install();
  Apply();
}

QuietKeys::~QuietKeys() {
  RestoreTerminal();
}

void QuietKeys::Pause() {
  RestoreTerminal();
}

void QuietKeys::Resume() {
  if (IsTerminal(Stream::kIn) && gInstalled) Apply();
}

}  // namespace vorobsl::cli
