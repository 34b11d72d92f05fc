/*
 * Runs a scripted serial line. Device passes each port call to its FakeLine. Expect and its
 * modifiers add Steps to the script. Each host write goes through TakeWrite, which takes the next
 * Step, checks the bytes, and queues its replies in the inbox, timed on the shared clock. Reads
 * drain that inbox or return a read error that fires only once.
 */
#include "tests/support/fake_port.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vorobsl::testing {

class FakeLine::Device final : public PortDevice {
 public:
  explicit Device(FakeLine* line) : line_(line) {}

  int Open(const char* name) override {
    // A negative openResult_ fails the open and leaves the line's state unchanged.
    if (line_->openResult_ < 0) return line_->openResult_;
    line_->open_ = true;
    line_->openedName_ = name;
    ++line_->opens_;
    return 1;
  }
  int Configure(uint32_t baud, ConfigureStep* failedStep) override {
    *failedStep = line_->configureStep_;
    if (line_->configureResult_ < 0) return line_->configureResult_;
    line_->baud_ = baud;
    return 1;
  }
  int Read(uint8_t* destination, size_t capacity) override {
    // The error fires once; later reads go back to the inbox.
    if (line_->pendingReadError_ != 0) {
      const int error = line_->pendingReadError_;
      line_->pendingReadError_ = 0;
      return error;
    }
    return static_cast<int>(line_->inbox_.Read(destination, capacity));
  }
  int Write(const uint8_t* source, size_t count) override {
    return line_->TakeWrite(std::string(reinterpret_cast<const char*>(source), count));
  }
  void Purge() override {
    ++line_->purges_;
    line_->inbox_.Purge();
  }
  int Close() override {
    line_->open_ = false;
    ++line_->closes_;
    return 1;
  }
  PortId Id() const override { return 3; }

 private:
  FakeLine* line_;
};

FakeLine::FakeLine(HostClock& clock) : clock_(clock), inbox_(clock) {}
FakeLine::~FakeLine() = default;

FakeLine::Step& FakeLine::LastStep() {
  // A modifier given before any Expect fails the test, but gets a blank step so the chain goes on.
  if (steps_.empty()) {
    ADD_FAILURE() << "FakeLine: Reply/FailWrite/FailRead before any Expect";
    steps_.emplace_back();
  }
  return steps_.back();
}

FakeLine& FakeLine::Expect(std::string bytes) {
  Step step;
  step.expected = std::move(bytes);
  steps_.push_back(std::move(step));
  return *this;
}

FakeLine& FakeLine::ExpectAnyWrite() {
  Step step;
  step.anyWrite = true;
  steps_.push_back(std::move(step));
  return *this;
}

FakeLine& FakeLine::Reply(std::string bytes, uint32_t afterMs) {
  LastStep().replies.emplace_back(afterMs, std::move(bytes));
  return *this;
}

FakeLine& FakeLine::FailWrite(int code) {
  LastStep().writeError = code;
  return *this;
}

FakeLine& FakeLine::FailRead(int code) {
  LastStep().readError = code;
  return *this;
}

void FakeLine::Feed(std::string bytes, uint32_t afterMs) {
  inbox_.Push(clock_.Milliseconds() + afterMs, std::move(bytes));
}

int FakeLine::TakeWrite(const std::string& bytes) {
  writes_.push_back(bytes);
  writeTimes_.push_back(clock_.Milliseconds());
  // Past the script, the responder or a test failure deals with the write, and either way it
  // counts as taken in full.
  if (steps_.empty()) {
    if (responder_) {
      responder_(bytes, *this);
    } else {
      ADD_FAILURE() << "FakeLine: unexpected write \"" << bytes << "\"";
    }
    return static_cast<int>(bytes.size());
  }
  Step step = std::move(steps_.front());
  steps_.pop_front();
  // A mismatch still uses up the step, so the later steps stay in line with the writes.
  if (!step.anyWrite && step.expected != bytes) {
    ADD_FAILURE() << "FakeLine: expected write \"" << step.expected << "\", got \"" << bytes
                  << "\"";
  }
  // A failed write queues no replies and sets no read error.
  if (step.writeError != 0) return step.writeError;
  const uint32_t now = clock_.Milliseconds();
  // Reply delays count from this write. Example: Reply("\r>", 300) with the write at 1000 ms
  // arrives at 1300 ms.
  for (auto& [afterMs, reply] : step.replies)
    inbox_.Push(now + afterMs, std::move(reply));
  // This replaces any read error not yet used, and zero clears it.
  pendingReadError_ = step.readError;
  return static_cast<int>(bytes.size());
}

std::unique_ptr<PortDevice> FakeLine::MakeDevice() {
  return std::make_unique<Device>(this);
}

EngineSeams FakeLine::Seams() {
  // Every device the context makes shares this one line.
  return {&clock_, [this] { return MakeDevice(); }};
}

}  // namespace vorobsl::testing
