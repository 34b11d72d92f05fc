// The simulator on real pseudo-terminals, for tests: the vorobsl-sim program
// as a child process, and an instrument served by a thread of the test.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sim/instrument.h"
#include "sim/pty_server.h"
#include "tests/support/child_process.h"

namespace vorobsl::sim::testing {

// vorobsl-sim running as a child process, its output on pipes.
class SimProcess : public vorobsl::testing::ChildProcess {
 public:
  explicit SimProcess(const std::vector<std::string>& arguments)
      : ChildProcess(VOROBSL_SIM_PROGRAM, arguments) {}
  // What it wrote on stderr, once it has stopped.
  const std::string& Errors() const { return Err(); }
};

// An instrument served on a new pseudo-terminal by a thread of the test.
class ServedInstrument {
 public:
  explicit ServedInstrument(std::unique_ptr<Instrument> instrument)
      : instrument_(std::move(instrument)), server_(instrument_.get()) {
    if (server_.Open() == 1) thread_ = std::thread([this] { server_.Serve(stop_); });
  }
  ~ServedInstrument() { Stop(); }
  ServedInstrument(const ServedInstrument&) = delete;
  ServedInstrument& operator=(const ServedInstrument&) = delete;

  bool Ok() const { return thread_.joinable(); }
  const std::string& Path() const { return server_.Path(); }
  // Stops serving; the instrument may be looked at from then on.
  Instrument& Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return *instrument_;
  }

 private:
  std::unique_ptr<Instrument> instrument_;
  PtyServer server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace vorobsl::sim::testing
