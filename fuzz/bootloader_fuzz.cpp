// The bootloader operations, the bootloader's answers from the input.
#include <cstddef>
#include <cstdint>

#include "fuzz/line_target.h"
#include "fuzz/sessions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorobsl::fuzz::RunOnFuzzLine(data, size, vorobsl::fuzz::RunBootloaderSession);
  return 0;
}
