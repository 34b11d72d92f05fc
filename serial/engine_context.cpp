/*
 * Builds a context from its seams, using HostSystemClock() when no clock is given, and counts each
 * pause the sequence orders.
 */
#include "serial/engine_context.h"

#include "host/wait.h"

namespace vorobsl {

EngineContext::EngineContext(const EngineSeams& seams)
    : clock(seams.clock != nullptr ? *seams.clock : HostSystemClock()),
      devices(seams.devices),
      disk(seams.disk) {}

void EnginePause(EngineContext& context, uint32_t ms) {
  context.pausedMs += ms;
  HostWait(context.clock, ms);
}

}  // namespace vorobsl
