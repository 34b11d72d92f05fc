/*
 * Plays the far end of a serial line from a script of steps. Each write the host makes consumes
 * one step, which may fail the write, queue an answer after a delay, split the answer in two, or
 * arm a read error. The Device sends reads and purges to the shared inbox and writes to TakeWrite.
 * Seams gives the engine the line's clock and a maker of such devices.
 */
#include "fuzz/fuzz_line.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "host/clock.h"
#include "host/result_codes.h"

namespace vorobsl::fuzz {

// A step is one control byte (delay units in bits 2-7, kind in bits 0-1), then a big-endian 16-bit
// length and the answer. A length of 300 is written as 0x01 0x2C.
void AppendFuzzStep(std::string* script, std::string_view answer, uint32_t delayMs, StepKind kind) {
  const uint32_t units = std::min(delayMs / kStepDelayUnitMs, kMaxStepDelayUnits);
  const size_t length = std::min<size_t>(answer.size(), 0xFFFF);
  script->push_back(static_cast<char>(units << 2 | static_cast<uint8_t>(kind)));
  script->push_back(static_cast<char>(length >> 8));
  script->push_back(static_cast<char>(length & 0xFF));
  script->append(answer.substr(0, length));
}

// Reads what AppendFuzzStep wrote. A spent input gives zero control and length, and Take returns
// fewer bytes when the script runs short.
FuzzStep TakeFuzzStep(FuzzInput* input) {
  const uint8_t control = input->Byte();
  const size_t length = static_cast<size_t>(input->Byte()) << 8 | input->Byte();
  return {static_cast<StepKind>(control & 3), (control >> 2) * kStepDelayUnitMs,
          input->Take(length)};
}

class FuzzLine::Device final : public PortDevice {
 public:
  explicit Device(FuzzLine* line) : line_(line) {}

  int Open(const char*) override { return 1; }
  int Configure(uint32_t, ConfigureStep*) override { return 1; }
  int Read(uint8_t* destination, size_t capacity) override {
    // A pending read error is returned only once the queued answers are all read, and only once.
    if (line_->pendingReadError_ != 0 && line_->inbox_.Empty()) {
      return std::exchange(line_->pendingReadError_, 0);
    }
    return static_cast<int>(line_->inbox_.Read(destination, capacity));
  }
  int Write(const uint8_t*, size_t count) override { return line_->TakeWrite(count); }
  void Purge() override { line_->inbox_.Purge(); }
  int Close() override { return 1; }
  PortId Id() const override { return 5; }

 private:
  FuzzLine* line_;
};

int FuzzLine::TakeWrite(size_t count) {
  // Once the script is spent, every write succeeds and gets no answer.
  if (script_.empty()) return static_cast<int>(count);
  FuzzInput input(script_);
  const FuzzStep step = TakeFuzzStep(&input);
  script_ = input.Rest();

  // The delay's parity chooses the failure: even units give kPortClosed, odd units give -EIO.
  const int failure = step.delayMs / kStepDelayUnitMs % 2 == 0 ? kPortClosed : -EIO;
  if (step.kind == StepKind::kWriteFails) return failure;

  const uint32_t now = clock_.Milliseconds();
  if (step.kind == StepKind::kAnswerInPieces) {
    // The first half arrives after one delay and the rest after two. With an odd count, the second
    // half holds the extra byte.
    const size_t half = step.bytes.size() / 2;
    inbox_.Push(now + step.delayMs, std::string(step.bytes.substr(0, half)));
    inbox_.Push(now + 2 * step.delayMs, std::string(step.bytes.substr(half)));
  } else {
    inbox_.Push(now + step.delayMs, std::string(step.bytes));
  }
  // The answer is queued first, so the read error comes only after it has been read.
  if (step.kind == StepKind::kReadFails) pendingReadError_ = failure;
  return static_cast<int>(count);
}

std::unique_ptr<PortDevice> FuzzLine::MakeDevice() {
  return std::make_unique<Device>(this);
}

EngineSeams FuzzLine::Seams() {
  return {&clock_, [this] { return MakeDevice(); }};
}

}  // namespace vorobsl::fuzz
