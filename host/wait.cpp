#include "host/wait.h"

#include <utility>

#include "host/clock.h"

namespace vorobsl {

namespace {

thread_local HostPump tPump;
thread_local uint64_t tPausedMs = 0;

}  // namespace

void HostSetPump(HostPump pump) {
  tPump = std::move(pump);
}

void HostWait(uint32_t ms) {
  HostClock& clock = HostCurrentClock();
  if (ms < 200) {
    clock.Sleep(ms);
    return;
  }
  uint32_t start = clock.Milliseconds();
  uint32_t remaining = ms;
  for (;;) {
    if (tPump) {
      tPump(remaining);
    } else {
      clock.Sleep(remaining);
    }
    const uint32_t now = clock.Milliseconds();
    const uint32_t passed = now - start;  // unsigned: survives the clock wrapping
    if (passed >= remaining) return;
    remaining -= passed;
    start = now;
  }
}

void HostPause(uint32_t ms) {
  tPausedMs += ms;
  HostWait(ms);
}

uint64_t HostPausedMs() {
  return tPausedMs;
}

}  // namespace vorobsl
