// The SDI-12 operations, the sensor's replies from the input.
#include <cstddef>
#include <cstdint>

#include "fuzz/line_target.h"
#include "fuzz/sessions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorobsl::fuzz::RunOnFuzzLine(data, size, vorobsl::fuzz::RunSdi12Session);
  return 0;
}
