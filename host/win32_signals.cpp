// Console events on Windows: a control handler. Ctrl-C and Ctrl-Break are
// noted; the others (console closed, log-off) are left to the system, which
// ends the program whatever a handler answers.
#include <windows.h>

#include "host/signals.h"

namespace vorobsl {

namespace {

volatile LONG interrupted = 0;

BOOL WINAPI NoteInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  InterlockedExchange(&interrupted, 1);
  return TRUE;
}

}  // namespace

void HostCatchInterrupts() {
  SetConsoleCtrlHandler(NoteInterrupt, TRUE);
}

bool HostTakeInterrupt() {
  return InterlockedExchange(&interrupted, 0) != 0;
}

}  // namespace vorobsl
