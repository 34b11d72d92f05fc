/*
 * Turns host bytes, timed as they cross the line one character apart, into the instrument's
 * behaviour. Receive feeds HandleByte, which dispatches by mode: application text lines and, on
 * comm devices, '|'-prefixed SDI-12 commands; the waiting bootloader, which answers single bytes;
 * and the active bootloader, which collects frames. Every answer goes through Reply and Send,
 * which keep answers in sequence behind busyUntil_ and pass them to the output sink. A bootloader
 * reply that asks for a restart leads to Restart, which rechecks the flash, applies the restart
 * faults and picks the mode.
 */
#include "sim/instrument.h"

#include <utility>

#include "model/instrument_model.h"
#include "sim/bsl_frame.h"
#include "sim/command_interpreter.h"
#include "sim/sdi12_sensor.h"

namespace vorobsl::sim {

namespace {

// Input buffers: a text command, an SDI-12 command, a bootloader frame
// ('W' with 512 characters and its framing).
constexpr size_t kCommandLineLimit = 256;
constexpr size_t kSensorCommandLimit = 80;
constexpr size_t kFrameLineLimit = 544;

// A time more than this ahead is taken as long past (the clock wrapped).
constexpr int32_t kFarAheadMs = 10 * 60 * 1000;

// The sensor behind a comm device keeps firmware of its own.
constexpr const char* kCommDeviceSensorVersion = "121";

// Milliseconds from now until when, when that lies ahead; 0 otherwise.
int32_t Ahead(uint32_t when, uint32_t now) {
  // Differences are taken modulo 2^32: when 1000 and now 900 give 100; when 900 and now 1000 give
  // -100 and so 0; a time ten minutes or more ahead also gives 0.
  const int32_t ahead = static_cast<int32_t>(when - now);
  return ahead > 0 && ahead < kFarAheadMs ? ahead : 0;
}

}  // namespace

Instrument::Instrument(InstrumentState state, FaultSet faults, SimTiming timing)
    : state_(std::move(state)),
      faults_(std::move(faults)),
      timing_(timing),
      bootloader_(&state_.flash, &timing_),
      firmware_(CheckFirmware(state_.flash, *state_.model, state_.version)) {}

void Instrument::PortOpened(uint32_t nowMs) {
  Event(nowMs, "port opened");
}

void Instrument::PortClosed(uint32_t nowMs) {
  line_.clear();
  overflow_ = false;
  sensorCommand_ = false;
  loggedIn_ = false;
  dropped_ = false;
  Event(nowMs, "port closed");
}

void Instrument::Receive(std::string_view bytes, uint32_t nowMs) {
  if (bytes.empty()) return;
  tally_.heard += bytes.size();
  // Only decides how the trace labels the chunk; the loop below checks the faults again for each
  // byte.
  const bool heard = !faults_.silence && !dropped_ && !cut_ && Ahead(restartUntil_, nowMs) == 0;
  if (trace_) trace_(heard ? TraceKind::kHeard : TraceKind::kUnheard, nowMs, bytes);
  // One line: bytes handed over in pieces (a device server passes a frame on
  // 64 bytes at a time) arrive one after the other, never side by side.
  const uint32_t startMs = Ahead(lineFreeAt_, nowMs) > 0 ? lineFreeAt_ : nowMs;
  lineFreeAt_ = startMs + LineMs(timing_, bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint32_t atMs = startMs + LineMs(timing_, i + 1);
    // HandleByte can drop or cut the line in the middle of a chunk; the remaining bytes are then
    // lost.
    if (faults_.silence || dropped_ || cut_) return;
    // Bytes that cross the line before restartUntil_ are lost; the first later byte announces the
    // restart and is then handled normally.
    if (restarting_ && Ahead(restartUntil_, atMs) > 0) continue;
    if (restarting_) {
      restarting_ = false;
      Event(atMs, std::string("restarted in ") + ModeName(state_.mode));
    }
    HandleByte(bytes[i], atMs);
  }
}

void Instrument::HandleByte(char c, uint32_t atMs) {
  switch (state_.mode) {
    case SimMode::kApp:
      HandleAppByte(c, atMs);
      return;
    case SimMode::kBootloader: {
      bool connect = false;
      // The waiting bootloader is told whether a line has already begun; when its answer is empty,
      // Reply sends nothing.
      Reply(atMs, timing_.frameMs, 0, bootloader_.WaitingByte(c, line_.empty(), &connect));
      // Only whether a line has begun matters here.
      if (c == '\r' || connect) {
        line_.clear();
      } else if (line_.empty()) {
        line_.push_back(c);
      }
      // The answer was queued first, so the switch affects only the bytes that follow.
      if (connect) {
        state_.mode = SimMode::kActiveBootloader;
        Changed();
        Event(atMs, "bootloader connection open");
      }
      return;
    }
    case SimMode::kActiveBootloader:
      if (c == '\r') {
        HandleBootLine(atMs);
      } else {
        Append(c, kFrameLineLimit);
      }
      return;
  }
}

void Instrument::HandleAppByte(char c, uint32_t atMs) {
  // Only comm devices treat '|' as the start of a sensor command, and it discards any partial text
  // line.
  if (state_.model->family == Family::kCommDevice && c == '|') {
    line_.clear();
    overflow_ = false;
    sensorCommand_ = true;
    return;
  }
  // SDI-12 commands hold no carriage return: one means the host speaks text again.
  if (sensorCommand_ && c != '\r') {
    Append(c, kSensorCommandLimit);
    // '!' ends an SDI-12 command.
    if (c == '!') HandleSensorCommand(atMs);
    return;
  }
  sensorCommand_ = false;
  if (c == '\r') {
    HandleAppLine(atMs);
  } else if (c != '\n') {
    Append(c, kCommandLineLimit);
  }
}

void Instrument::HandleAppLine(uint32_t atMs) {
  // Both are taken and reset before anything can return, so the next line starts empty whatever
  // becomes of this one.
  const bool overflow = std::exchange(overflow_, false);
  const std::string line = std::exchange(line_, std::string());
  if (overflow) {
    Event(atMs, "line too long for the input buffer, thrown away");
    return;
  }
  // TextPhase runs for every complete line, because it also records the first command after a
  // restart.
  if (LineDies(TextPhase(line), false, line, atMs)) return;
  FirmwareContext context{*state_.model,   firmware_,      faults_,   timing_,
                          state_.settings, state_.records, loggedIn_, state_.battery};
  const CommandReply reply = InterpretCommand(context, line);
  Changed();
  Reply(atMs, timing_.answerMs, reply.workMs, reply.text);
  // The reply is queued before the switch, so the answer to the boot request still goes out; the
  // bootloader starts from its waiting state.
  if (reply.enterBootloader) {
    state_.mode = SimMode::kBootloader;
    bootloader_.Reset();
    Event(atMs, "bootloader waiting for a connection");
  }
}

void Instrument::HandleSensorCommand(uint32_t atMs) {
  sensorCommand_ = false;
  const bool overflow = std::exchange(overflow_, false);
  const std::string command = std::exchange(line_, std::string());
  if (overflow) return;
  // A Solum-TE answers with its own firmware's version digits; the sensor behind any other model
  // keeps a fixed version.
  const std::string version = state_.model->modelIndex == kModelSolumTe
                                  ? VersionDigits(firmware_.identification)
                                  : kCommDeviceSensorVersion;
  const std::string reply = SensorAnswer(&state_.settings, version, command);
  Changed();
  Reply(atMs, timing_.sensorMs, 0, reply);
}

void Instrument::HandleBootLine(uint32_t atMs) {
  const bool overflow = std::exchange(overflow_, false);
  std::string line = std::exchange(line_, std::string());
  if (overflow) {
    Event(atMs, "frame too long for the input buffer, thrown away");
    return;
  }
  BslFrame frame;
  // Any result but kNotAFrame counts as a frame, even one whose check fails, so such lines still
  // count for the line faults.
  const bool isFrame = ParseBslFrame(line, &frame) != FrameCheck::kNotAFrame;
  const char letter = line.empty() ? 0 : line[0];
  const FaultPhase phase = isFrame ? PhaseOfLetter(letter) : FaultPhase::kNone;
  if (LineDies(phase, isFrame, {}, atMs)) return;
  // A refused frame gets only the refusal and never reaches the bootloader, so flash stays
  // unchanged.
  if (phase != FaultPhase::kNone && phase == faults_.refusePhase) {
    Event(atMs, "frame refused");
    Reply(atMs, timing_.frameMs, 0, "?\r");  // the bootloader's refusal
    return;
  }
  // Only write frames that got past the drop, cut and refusal move this count; the chosen frame
  // goes on to the bootloader with its second character altered.
  if (isFrame && letter == 'W' && ++writeFrames_ == faults_.corruptWriteFrame) {
    line[1] = static_cast<char>(line[1] ^ 0x01);
    Event(atMs, "write frame damaged on the line");
  }
  const BootReply reply = bootloader_.HandleLine(line);
  Changed();
  const uint32_t arrived = Reply(atMs, timing_.frameMs, reply.workMs, reply.text);
  // The restart begins when the reply has reached the host, so the host sees the answer before the
  // instrument stops hearing.
  if (reply.restart) Restart(arrived);
}

FaultPhase Instrument::TextPhase(std::string_view line) {
  // A boot request is kBoot at any time, whether or not a restart happened.
  if (line.starts_with("boot ")) return FaultPhase::kBoot;
  if (!restarted_) return FaultPhase::kNone;
  // The exchange makes only the first command after a restart kRestart; later "set " commands are
  // kRestore.
  if (!std::exchange(reconnected_, true)) return FaultPhase::kRestart;
  return line.starts_with("set ") ? FaultPhase::kRestore : FaultPhase::kNone;
}

bool Instrument::LineDies(FaultPhase phase, bool frame, std::string_view command, uint32_t atMs) {
  // Frames are counted here, before the refusal check in HandleBootLine, so refused frames count
  // too.
  if (frame) ++frames_;
  // The drop strikes at most once per run and is checked first; PortClosed clears dropped_, so a
  // reopened port hears again, while a cut lasts for good.
  if (!dropSpent_ && faults_.drop.Strikes(phase, frame, frames_, command)) {
    dropped_ = true;
    dropSpent_ = true;
    Event(atMs, "connection dropped");
  } else if (!cut_ && faults_.cut.Strikes(phase, frame, frames_, command)) {
    cut_ = true;
    Event(atMs, "line cut for good");
  } else {
    return false;
  }
  line_.clear();
  return true;
}

void Instrument::Restart(uint32_t atMs) {
  // A timing override wins over the model's restart time.
  const uint32_t restartMs = timing_.restartMs != 0 ? timing_.restartMs : state_.model->restartMs;
  restarting_ = true;
  restartUntil_ = atMs + restartMs;
  firmware_ = CheckFirmware(state_.flash, *state_.model, state_.version);
  // The substitute identity applies only to firmware that can start, as does the swapped version
  // below, where an empty swapVersion means the model's own version.
  if (faults_.restartAs != nullptr && firmware_.startable) {
    firmware_.identification =
        std::string(ModelCode(*faults_.restartAs)) + " " + faults_.restartAs->version;
  }
  const bool swapped = faults_.swapVersion && firmware_.startable;
  if (swapped) {
    firmware_.identification =
        std::string(ModelCode(*state_.model)) + " " +
        (faults_.swapVersion->empty() ? state_.model->version : faults_.swapVersion->c_str());
  }
  restarted_ = true;
  reconnected_ = false;
  // noStart comes after the identity changes and overrides the checked reset vector, so the
  // instrument restarts into the bootloader.
  if (faults_.noStart) firmware_.startable = false;
  state_.mode = firmware_.startable ? SimMode::kApp : SimMode::kBootloader;
  // A swapped version also brings another instrument's settings; otherwise the settings go through
  // AfterRestart.
  state_.settings = swapped ? AnotherInstrumentsSettings(*state_.model)
                            : AfterRestart(*state_.model, state_.settings);
  loggedIn_ = false;
  bootloader_.Reset();
  line_.clear();
  overflow_ = false;
  Changed();
  Event(atMs, "restarting into " +
                  (firmware_.startable ? firmware_.identification : std::string("the bootloader")));
}

uint32_t Instrument::Reply(uint32_t atMs, uint32_t delayMs, uint32_t workMs,
                           const std::string& bytes) {
  tally_.workMs += workMs;
  // The usual delay is tallied only for answers that are sent; the work is always tallied.
  if (!bytes.empty()) tally_.delayMs += delayMs;
  // Work starts no earlier than the end of the answer still being sent.
  return Send(StartOfWork(atMs) + delayMs + workMs, bytes);
}

uint32_t Instrument::Send(uint32_t readyMs, const std::string& bytes) {
  if (bytes.empty()) return readyMs;
  tally_.sent += bytes.size();
  // Answers never overlap on the line: one ready while another is still sending starts when that
  // one ends.
  const uint32_t startMs = readyMs + static_cast<uint32_t>(Ahead(busyUntil_, readyMs));
  const uint32_t endMs = startMs + LineMs(timing_, bytes.size());
  busyUntil_ = endMs;
  if (trace_) trace_(TraceKind::kAnswer, startMs, bytes);
  // Held back by an adapter, the answer reaches the host in one piece.
  const uint32_t deliveredMs = DeliveredMs(timing_, endMs, bytes.size());
  // When DeliveredMs holds the answer back, the sink gets the delivery time as both start and end,
  // so the host receives it in one piece.
  const uint32_t fromMs = deliveredMs != endMs ? deliveredMs : startMs;
  if (output_) output_(SimOutput{fromMs, deliveredMs, bytes});
  return endMs;
}

uint32_t Instrument::StartOfWork(uint32_t atMs) const {
  return atMs + static_cast<uint32_t>(Ahead(busyUntil_, atMs));
}

void Instrument::Append(char c, size_t limit) {
  // Characters past the limit are dropped, and overflow_ makes the whole line be thrown away when
  // it ends.
  if (line_.size() < limit) {
    line_.push_back(c);
  } else {
    overflow_ = true;
  }
}

void Instrument::Event(uint32_t atMs, const std::string& text) {
  if (trace_) trace_(TraceKind::kEvent, atMs, text);
}

}  // namespace vorobsl::sim
