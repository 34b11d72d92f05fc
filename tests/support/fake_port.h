// A scripted serial line for unit tests.
//
// The script is a list of steps, each consumed by one write of the host:
//   line.Expect("get -ver\r").Reply("\rTZ3K 2.04\r>");      // answer at once
//   line.Expect("get -w\r").Reply("\r12", 0).Reply("\r>", 300);  // in two pieces
//   line.Expect("get -sn\r");                                // silence
//   line.Expect("post\r").FailRead(kPortClosed);             // the line dies
// Writes that differ from the script, or come after it, fail the test unless a
// responder (OnWrite) takes them. Time runs on the clock the line is given
// (a VirtualClock), which the context made from its Seams() shares.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "serial/engine_context.h"
#include "serial/port_device.h"
#include "serial/timed_inbox.h"

namespace vorobsl::testing {

class FakeLine {
 public:
  using Responder = std::function<void(const std::string& written, FakeLine& line)>;

  explicit FakeLine(HostClock& clock);  // not owned
  ~FakeLine();
  FakeLine(const FakeLine&) = delete;
  FakeLine& operator=(const FakeLine&) = delete;

  // The next write must be exactly these bytes.
  FakeLine& Expect(std::string bytes);
  // The next write may be anything.
  FakeLine& ExpectAnyWrite();
  // An answer to the last expected write, arriving afterMs after it; call
  // again for an answer in pieces.
  FakeLine& Reply(std::string bytes, uint32_t afterMs = 0);
  // The last expected write fails with this code instead of being taken.
  FakeLine& FailWrite(int code);
  // The first read after the last expected write fails with this code.
  FakeLine& FailRead(int code);

  // Takes writes the script does not cover.
  void OnWrite(Responder responder) { responder_ = std::move(responder); }
  // Bytes arriving afterMs from now, answering nothing in particular.
  void Feed(std::string bytes, uint32_t afterMs = 0);

  void FailOpen(int code) { openResult_ = code; }
  void FailConfigure(int code, ConfigureStep step) {
    configureResult_ = code;
    configureStep_ = step;
  }

  // Makes a device on this line.
  std::unique_ptr<PortDevice> MakeDevice();
  // The line's clock, and its devices for every port a context opens.
  EngineSeams Seams();

  const std::vector<std::string>& Writes() const { return writes_; }
  // When each write came, on the line's clock.
  const std::vector<uint32_t>& WriteTimes() const { return writeTimes_; }
  // True when every scripted step has been written.
  bool ScriptDone() const { return steps_.empty(); }
  bool IsOpen() const { return open_; }
  const std::string& OpenedName() const { return openedName_; }
  int Opens() const { return opens_; }
  int Closes() const { return closes_; }
  int Purges() const { return purges_; }
  uint32_t LastConfiguredBaud() const { return baud_; }

 private:
  class Device;
  struct Step {
    bool anyWrite = false;
    std::string expected;
    std::vector<std::pair<uint32_t, std::string>> replies;
    int writeError = 0;
    int readError = 0;
  };
  int TakeWrite(const std::string& bytes);
  Step& LastStep();

  HostClock& clock_;
  std::deque<Step> steps_;
  Responder responder_;
  TimedInbox inbox_;
  int pendingReadError_ = 0;
  std::vector<std::string> writes_;
  std::vector<uint32_t> writeTimes_;
  int openResult_ = 1;
  int configureResult_ = 1;
  ConfigureStep configureStep_ = ConfigureStep::kReadSettings;
  bool open_ = false;
  std::string openedName_;
  int opens_ = 0;
  int closes_ = 0;
  int purges_ = 0;
  uint32_t baud_ = 0;
};

}  // namespace vorobsl::testing
