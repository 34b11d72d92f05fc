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
//   dataflash           answers the data erase ("yes") with "DataFlash FAIL"
//   settings-fail       leaves settings reads ("get -KEY" other than -ver and -batt) unanswered
//   uninitialized       starts factory-fresh: settings at their defaults, so no
//                       name and no serial number
//   drop=N              the connection drops after N bootloader frames
//   drop=PHASE          ... at the first command of PHASE: boot (the boot request),
//                       version ('g'), erase ('X'), program ('@' or 'W'), vectors ('V')
//   corrupt[=N]         the N-th write frame (default the first) arrives with a
//                       damaged character, so its checksum fails once
// Frames are counted from the simulation's start, retries included. A dropped
// connection leaves the instrument deaf and silent until the port is closed
// and opened again (a cable pulled and plugged back); it drops once. The
// command that met the drop was not heard and changed nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorobsl::sim {

enum class DropPhase { kNone, kBoot, kVersion, kErase, kProgram, kVectors };

struct FaultSet {
  bool silence = false;
  bool echo = false;
  bool errorAll = false;
  std::vector<std::string> errorWords;
  std::vector<std::string> muteWords;
  std::vector<std::string> garbleWords;
  std::vector<std::string> forgetWords;
  bool noBootloader = false;
  bool dataFlash = false;
  bool settingsFail = false;
  bool uninitialized = false;
  std::optional<uint32_t> dropAfterFrames;
  DropPhase dropPhase = DropPhase::kNone;
  uint32_t corruptWriteFrame = 0;  // 1-based; 0 none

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
DropPhase PhaseOfLetter(char letter);

}  // namespace vorobsl::sim
