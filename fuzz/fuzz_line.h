// A serial line whose far end is the fuzzer's input.
//
// Every write of the host takes the next step of the script; once the script
// is spent the line stays silent. A step (also the unit of other targets'
// input) is
//   one byte:  bits 0-1 what happens: kAnswer, kAnswerInPieces (the second
//              half after twice the delay), kWriteFails (nothing answers),
//              kReadFails (the answer arrives, then a read fails);
//              bits 2-7 the answer's delay in 50 ms steps (0..3150 ms); for a
//              failure, odd steps fail with -EIO instead of kPortClosed
//   two bytes: the answer's length, high byte first (cut to what is left)
//   the answer.
// Time runs on the clock the line is given, so targets give it a virtual clock. The
// format is written here too (AppendFuzzStep), for seeds recorded from the
// simulator.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "serial/engine_context.h"
#include "serial/port_device.h"
#include "serial/timed_inbox.h"

namespace vorobsl::fuzz {

enum class StepKind : uint8_t { kAnswer = 0, kAnswerInPieces = 1, kWriteFails = 2, kReadFails = 3 };

inline constexpr uint32_t kStepDelayUnitMs = 50;
inline constexpr uint32_t kMaxStepDelayUnits = 63;

struct FuzzStep {
  StepKind kind;
  uint32_t delayMs;
  std::string_view bytes;
};

// The next step of input (an empty answer once it is spent).
FuzzStep TakeFuzzStep(FuzzInput* input);

// Appends a step answering with answer after delayMs (rounded down to the
// step's unit, at most 3150 ms).
void AppendFuzzStep(std::string* script, std::string_view answer, uint32_t delayMs,
                    StepKind kind = StepKind::kAnswer);

class FuzzLine {
 public:
  FuzzLine(std::string_view script, HostClock& clock)
      : clock_(clock), script_(script), inbox_(clock) {}
  FuzzLine(const FuzzLine&) = delete;
  FuzzLine& operator=(const FuzzLine&) = delete;

  std::unique_ptr<PortDevice> MakeDevice();
  // The line's clock, and its devices for every port a context opens.
  EngineSeams Seams();

 private:
  class Device;
  // One write's step: the bytes written count, or the failure.
  int TakeWrite(size_t count);

  HostClock& clock_;
  std::string_view script_;
  TimedInbox inbox_;
  int pendingReadError_ = 0;
};

}  // namespace vorobsl::fuzz
