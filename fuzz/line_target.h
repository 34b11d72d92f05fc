// The body of the targets whose input plays an instrument on the line: the
// first byte chooses the session's steps, the rest is the line's script.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_line.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl::fuzz {

inline void RunOnFuzzLine(const uint8_t* data, size_t size,
                          void (*session)(EngineContext& context, uint8_t steps)) {
  FuzzInput input(data, size);
  const uint8_t steps = input.Byte();
  testing::VirtualClock clock;
  FuzzLine line(input.Rest(), clock);
  EngineContext context(line.Seams());
  session(context, steps);
}

}  // namespace vorobsl::fuzz
