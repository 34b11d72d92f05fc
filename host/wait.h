// The wait every layer uses, on the clock it is given.
#pragma once

#include <cstdint>

#include "host/clock.h"

namespace vorobsl {

// Sleeps ms on clock; from 200 ms on in as many sleeps as it takes, so it
// never returns before ms milliseconds have passed on that clock.
void HostWait(HostClock& clock, uint32_t ms);

}  // namespace vorobsl
