// The terminal the command line runs on: whether the standard streams are
// one, how wide it is, and keys typed during a run kept out of the progress
// line. One file per platform (posix_terminal.cpp, win32_terminal.cpp).
#pragma once

namespace vorobsl::cli {

enum class Stream { kIn, kOut, kErr };

bool IsTerminal(Stream stream);

// Columns of the terminal on an output stream, asked afresh at each call so a
// progress line follows a resize; 0 when it cannot be told.
int TerminalColumns(Stream stream);

// From now on what is written to the output stream goes out byte for byte,
// for a file whose line ends are its own (a CSV's CR LF): Windows' text mode
// would turn them into CR CR LF. Nothing to do on POSIX.
void WriteAsIs(Stream stream);

// While one is alive, keys typed at the terminal on standard input are not
// echoed (they would break the progress line) and are discarded when it ends.
// The terminal's own settings come back when it is destroyed, when the program
// exits, and when a signal ends or stops the program; a stopped program that
// is continued hides keys again.
class QuietKeys {
 public:
  QuietKeys();  // does nothing when standard input is no terminal
  ~QuietKeys();
  QuietKeys(const QuietKeys&) = delete;
  QuietKeys& operator=(const QuietKeys&) = delete;

  // Echo back on while the user answers a question, and off again.
  void Pause();
  void Resume();
};

}  // namespace vorobsl::cli
