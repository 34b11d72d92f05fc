// The faults a simulated instrument can be given, each one a way a real
// instrument or its cable lets the updater down.
//
// Written NAME[=ARG] on the command line (--fault) and in tests:
//   silence             answers nothing at all (dead instrument, wrong port)
//   echo                repeats every text command before answering (an active relay)
//   error[=WORD]        answers "ERROR" to every text command, or to those containing WORD
//   mute=WORD           leaves the text commands containing WORD unanswered
//   garble=WORD         answers the text commands containing WORD with line noise
//   forget=WORD         acknowledges the settings written by commands containing
//                       WORD ("set -w") but keeps the value it had
//   no-bootloader       answers the boot request with "VoroBSL MISSING"
//   no-start            new firmware does not start: after the vectors are written the
//                       bootloader waits again (flash that did not keep what it was given)
//   dataflash           answers the data erase ("yes") with "DataFlash FAIL"
//   settings-fail       leaves settings reads ("get -KEY" other than -ver and -batt) unanswered
//   uninitialized       starts factory-fresh: settings at their defaults, so no
//                       name and no serial number
//   drop=N              the connection drops after N bootloader frames
//   drop=PHASE          ... at the first command of PHASE: boot (the boot request),
//                       version ('g'), erase ('X'), program ('@' or 'W'), vectors ('V'),
//                       restart (the first command the restarted firmware hears: the
//                       updater reconnecting), restore (the first "set" after the restart)
//   cut=N, cut=PHASE    as drop, but for good: opening the port again does not bring
//                       the line back (a cable that broke)
//   refuse=PHASE        the bootloader answers every frame of PHASE (version, erase,
//                       program, vectors) with the refusal "?" (flash it cannot change)
//   corrupt[=N]         the N-th write frame (default the first) arrives with a
//                       damaged character, so its checksum fails once
//   restart-as=MODEL    after its restart the firmware identifies as MODEL (its code and
//                       version): an image built for other hardware, or another
//                       instrument plugged in while the updater waits
//   swap[=X.YZ]         after its restart another instrument of the model answers in its
//                       place: its own name, serial number and settings, and its own
//                       firmware (the model's factory version, or X.YZ)
// Frames are counted from the simulation's start, retries included; restart and
// restore mean a restart in this run of the simulator. A dropped connection
// leaves the instrument deaf and silent until the port is closed and opened
// again (a cable pulled and plugged back); it drops once. The command that met
// the drop or the cut was not heard and changed nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/sim_model.h"

namespace vorobsl::sim {

enum class FaultPhase { kNone, kBoot, kVersion, kErase, kProgram, kVectors, kRestart, kRestore };

// Where the line dies: after a count of bootloader frames, at a phase, or at
// a text command containing a word.
struct LineFault {
  std::optional<uint32_t> afterFrames;
  FaultPhase phase = FaultPhase::kNone;
  std::string word;

  // True at a command of phase, frames being the bootloader frames counted so
  // far with this one (when it is one), command the text command line (empty
  // for a frame).
  bool Strikes(FaultPhase at, bool frame, uint32_t frames, std::string_view command) const;
};

struct FaultSet {
  bool silence = false;
  bool echo = false;
  bool errorAll = false;
  std::vector<std::string> errorWords;
  std::vector<std::string> muteWords;
  std::vector<std::string> garbleWords;
  std::vector<std::string> forgetWords;
  bool noBootloader = false;
  bool noStart = false;
  bool dataFlash = false;
  bool settingsFail = false;
  bool uninitialized = false;
  LineFault drop;  // heals when the port is opened again
  LineFault cut;   // for good
  FaultPhase refusePhase = FaultPhase::kNone;
  uint32_t corruptWriteFrame = 0;       // 1-based; 0 none
  const SimModel* restartAs = nullptr;  // the model identified after a restart
  // Another instrument of the model answers after a restart, on this version
  // (empty: the model's factory one).
  std::optional<std::string> swapVersion;

  // True when a text command line gets "ERROR" by the error fault.
  bool AnswersError(std::string_view line) const;
  // True when a text command line goes unanswered by the mute fault.
  bool Mutes(std::string_view line) const;
  // True when a text command line gets line noise by the garble fault.
  bool Garbles(std::string_view line) const;
  // True when a setting written by a text command line is not kept, by the forget fault.
  bool Forgets(std::string_view line) const;
};

// Adds the fault written spec ("drop=25", "error=post"); false with a message
// in error when the name or its argument is not understood.
bool AddFault(FaultSet* faults, std::string_view spec, std::string* error);

// The phase a bootloader frame with this command letter belongs to ('X' erase ...).
FaultPhase PhaseOfLetter(char letter);

}  // namespace vorobsl::sim
