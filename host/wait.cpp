/*
 * Sleeps on the given clock; long waits sleep again for the remainder until the clock shows the
 * full time has passed.
 */
#include "host/wait.h"

namespace vorobsl {

void HostWait(HostClock& clock, uint32_t ms) {
  if (ms < 200) {
    clock.Sleep(ms);
    return;
  }
  uint32_t start = clock.Milliseconds();
  uint32_t remaining = ms;
  for (;;) {
    clock.Sleep(remaining);
    const uint32_t now = clock.Milliseconds();
    const uint32_t passed = now - start;  // unsigned: survives the clock wrapping
    if (passed >= remaining) return;
    // For example, with 500 ms and 480 passed, it sleeps 20 more.
    remaining -= passed;
    start = now;
  }
}

}  // namespace vorobsl
