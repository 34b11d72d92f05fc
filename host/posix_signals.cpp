// Signals on POSIX: sigaction. Handlers restart the interrupted calls, so a
// serial wait or a terminal read goes on as if nothing had happened.
#include <signal.h>

#include "host/signals.h"

namespace vorobsl {

namespace {

volatile sig_atomic_t interrupted = 0;

void NoteInterrupt(int) {
  interrupted = 1;
}

void Handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void HostCatchInterrupts() {
  Handle(SIGPIPE, SIG_IGN);
  Handle(SIGHUP, SIG_IGN);
  Handle(SIGINT, NoteInterrupt);
  // A polite request to end (kill, a supervisor, timeout) is Ctrl-C's twin:
  // ending at once could leave the instrument without firmware.
  Handle(SIGTERM, NoteInterrupt);
}

bool HostTakeInterrupt() {
  if (interrupted == 0) return false;
  interrupted = 0;
  return true;
}

}  // namespace vorobsl
