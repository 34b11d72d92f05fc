// One simulated instrument: the firmware or the bootloader that runs in it,
// its flash and settings, its faults and its timing.
//
// It lives as long as its owner wants, across any number of port opens, so an
// updater that closes the port and opens it again (or a second updater run)
// finds the instrument as the first left it. It never reads a clock: every
// call says what time it is on the host clock, and every answer says when it
// leaves the instrument and when it has arrived, so the same object serves the
// in-process line (virtual clock) and the pseudo-terminal (real time).
//
// Behaviour worth knowing:
// - Characters are handled as they arrive (with wire timing, one character
//   time apart); a command is worked on when its line is complete and the
//   instrument has finished the one before, and its answer follows after the
//   timing's answer delay plus the work it takes.
// - The boot request switches to the bootloader, which waits for a
//   connection. Writing the vectors restarts the instrument: for the restart
//   time it hears nothing, then the new firmware runs with its settings reset
//   to their defaults, or, when the reset vector points at no code, the
//   bootloader waits again.
// - The command set is the model's own, whatever firmware was programmed; only
//   the identification and the self-check follow the flash (firmware_check.h).
// - A line longer than the instrument's input buffer is thrown away unanswered.
// - The service login lasts until "logout" or until the port is closed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "sim/bootloader.h"
#include "sim/firmware_check.h"
#include "sim/instrument_state.h"
#include "sim/sim_faults.h"
#include "sim/sim_timing.h"

namespace vorobsl::sim {

struct SimOutput {
  uint32_t startMs;  // the first character leaves the instrument
  uint32_t endMs;    // the last character has reached the host
  std::string bytes;
};

// What the instrument has done on the line and in itself, for the wire-time
// accounting: every byte the host sent (heard or not), every byte of its
// answers, the time its own work kept it busy before an answer (erasing and
// programming flash, the self-check, wiping the measurement memory) and the
// usual delays before answers (its turnaround, SimTiming's answerMs, frameMs
// and sensorMs).
struct SimTally {
  uint64_t heard = 0;
  uint64_t sent = 0;
  uint64_t workMs = 0;
  uint64_t delayMs = 0;
};

enum class TraceKind {
  kHeard,    // host bytes the instrument took in
  kUnheard,  // host bytes lost: silence, a dropped connection, a restart
  kAnswer,   // the instrument's answer
  kEvent,    // a change of state, in words
};

class Instrument {
 public:
  using OutputSink = std::function<void(const SimOutput&)>;
  using TraceSink = std::function<void(TraceKind, uint32_t atMs, std::string_view text)>;

  Instrument(InstrumentState state, FaultSet faults, SimTiming timing);
  Instrument(const Instrument&) = delete;
  Instrument& operator=(const Instrument&) = delete;

  void SetOutput(OutputSink sink) { output_ = std::move(sink); }
  void SetTrace(TraceSink sink) { trace_ = std::move(sink); }

  // The host opened or closed the port. Closing ends the connection: a
  // partly received line, the service login and a dropped line are forgotten.
  void PortOpened(uint32_t nowMs);
  void PortClosed(uint32_t nowMs);
  // Bytes the host wrote at nowMs.
  void Receive(std::string_view bytes, uint32_t nowMs);

  const InstrumentState& State() const { return state_; }
  const SimTiming& Timing() const { return timing_; }
  // What the firmware in flash reports (as of the last restart).
  const FirmwareVerdict& Firmware() const { return firmware_; }
  // Changes whenever something worth saving changed.
  uint64_t Revision() const { return revision_; }
  const SimTally& Tally() const { return tally_; }

 private:
  void HandleByte(char c, uint32_t atMs);
  void HandleAppByte(char c, uint32_t atMs);
  void HandleAppLine(uint32_t atMs);
  void HandleSensorCommand(uint32_t atMs);
  void HandleBootLine(uint32_t atMs);
  // The phase of a text command for the line faults.
  FaultPhase TextPhase(std::string_view line);
  // True when the drop or the cut fault kills the line at this command (a
  // frame, or the text command line, of phase).
  bool LineDies(FaultPhase phase, bool frame, std::string_view command, uint32_t atMs);
  void Restart(uint32_t atMs);
  // Answers a command heard at atMs after the usual delay and the work it
  // took (both tallied); returns when the answer has arrived.
  uint32_t Reply(uint32_t atMs, uint32_t delayMs, uint32_t workMs, const std::string& bytes);
  // Queues an answer that is ready at readyMs; returns when it has arrived.
  uint32_t Send(uint32_t readyMs, const std::string& bytes);
  uint32_t StartOfWork(uint32_t atMs) const;
  void Append(char c, size_t limit);
  void Event(uint32_t atMs, const std::string& text);
  void Changed() { ++revision_; }

  InstrumentState state_;
  FaultSet faults_;
  SimTiming timing_;
  Bootloader bootloader_;
  FirmwareVerdict firmware_;
  OutputSink output_;
  TraceSink trace_;

  std::string line_;
  bool overflow_ = false;
  bool sensorCommand_ = false;  // a '|' began an SDI-12 command for the sensor
  bool loggedIn_ = false;
  uint32_t busyUntil_ = 0;
  uint32_t lineFreeAt_ = 0;  // when the last byte received has crossed the line
  bool restarting_ = false;
  uint32_t restartUntil_ = 0;
  bool dropped_ = false;
  bool dropSpent_ = false;
  bool cut_ = false;
  bool restarted_ = false;    // in this run of the simulation
  bool reconnected_ = false;  // the restarted firmware heard its first command
  uint32_t frames_ = 0;
  uint32_t writeFrames_ = 0;
  uint64_t revision_ = 0;
  SimTally tally_;
};

}  // namespace vorobsl::sim
