// The terminal on Windows: the console's screen buffer and input mode.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

#include "cli/terminal.h"

namespace vorobsl::cli {

namespace {

DWORD gSavedMode = 0;
bool gQuietOn = false;
bool gInstalled = false;

void RestoreConsole() {
  if (!gQuietOn) return;
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  FlushConsoleInputBuffer(input);  // the keys typed meanwhile would reach the shell
  SetConsoleMode(input, gSavedMode);
  gQuietOn = false;
}

// Ctrl+C, Ctrl+Break and closing the console end the program: the console
// gets its mode back first.
BOOL WINAPI OnConsoleEvent(DWORD) {
  RestoreConsole();
  return FALSE;
}

void Apply() {
  if (gQuietOn) return;
  const DWORD quiet = gSavedMode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT);
  gQuietOn = SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), quiet) != 0;
}

}  // namespace

bool IsTerminal(Stream stream) {
  FILE* file = stream == Stream::kIn ? stdin : stream == Stream::kOut ? stdout : stderr;
  return _isatty(_fileno(file)) != 0;
}

int TerminalColumns(Stream stream) {
  const DWORD which = stream == Stream::kErr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(which), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

void WriteAsIs(Stream stream) {
  FILE* file = stream == Stream::kOut ? stdout : stderr;
  std::fflush(file);
  _setmode(_fileno(file), _O_BINARY);
}

QuietKeys::QuietKeys() {
  if (!IsTerminal(Stream::kIn) || !GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &gSavedMode))
    return;
  if (!gInstalled) {
    gInstalled = true;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    std::atexit(RestoreConsole);
  }
  Apply();
}

QuietKeys::~QuietKeys() {
  RestoreConsole();
}

void QuietKeys::Pause() {
  RestoreConsole();
}

void QuietKeys::Resume() {
  if (gInstalled) Apply();
}

}  // namespace vorobsl::cli
