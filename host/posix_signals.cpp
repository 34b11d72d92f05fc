// Signals on POSIX: sigaction. Handlers restart the interrupted calls, so a
// serial wait or a terminal read goes on as if nothing had happened.
#include <signal.h>

#include <atomic>

#include "host/signals.h"

namespace vorobsl {

namespace {

// Set by the handler, taken by whichever thread pumps (an update's, one of
// several): an atomic, lock-free so the handler may touch it.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void NoteInterrupt(int) {
  interrupted.store(true);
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
  return interrupted.exchange(false);
}

}  // namespace vorobsl
