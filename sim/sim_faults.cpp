/*
 * Turns NAME[=ARG] fault specs into a FaultSet and answers whether a given text line or bootloader
 * frame meets one of its faults. AddFault tries the plain flags first, then "error", the word
 * lists, the line faults and the remaining single-value faults, stopping at the first name that
 * matches. Word faults accumulate across specs, while each drop or cut spec arms one of three
 * independent triggers on its LineFault, so several may be armed at once. Phase names and frame
 * letters share one table, read by both FindPhase and PhaseOfLetter.
 */
#include "sim/sim_faults.h"

#include <charconv>

namespace vorobsl::sim {

namespace {

struct PhaseName {
  const char* name;
  FaultPhase phase;
  char letter;  // of its bootloader frames; 0 for a phase of text commands
};

// Letter 0 marks phases reached by text commands; refuse accepts only the four rows with a letter.
constexpr PhaseName kPhases[] = {
    {"boot", FaultPhase::kBoot, 0},         {"version", FaultPhase::kVersion, 'g'},
    {"erase", FaultPhase::kErase, 'X'},     {"program", FaultPhase::kProgram, 'W'},
    {"vectors", FaultPhase::kVectors, 'V'}, {"restart", FaultPhase::kRestart, 0},
    {"restore", FaultPhase::kRestore, 0},
};

// Before the word of a line fault that strikes at a text command.
constexpr std::string_view kCommandPrefix = "cmd:";

// The phase named text; only those of bootloader frames when framesOnly.
std::optional<FaultPhase> FindPhase(std::string_view text, bool framesOnly) {
  for (const PhaseName& phase : kPhases) {
    if (text == phase.name && (!framesOnly || phase.letter != 0)) return phase.phase;
  }
  return std::nullopt;
}

// A decimal count with nothing around it.
bool ParseCount(std::string_view text, uint32_t* value) {
  if (text.empty()) return false;
  // from_chars takes no sign or leading space and reports overflow as an error, and the end check
  // rejects trailing text, so "25x" and "-1" both fail.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size();
}

// A plain substring test: the word "post" also matches a line containing "repost".
bool Contains(const std::vector<std::string>& words, std::string_view line) {
  for (const std::string& word : words) {
    if (line.find(word) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

bool LineFault::Strikes(FaultPhase at, bool frame, uint32_t frames,
                        std::string_view command) const {
  // Any one of the three triggers suffices. The count applies only to frames and strikes once more
  // than afterFrames have been counted: drop=25 meets the 26th frame, drop=0 the first. kNone
  // never matches a phase, and an empty word never matches a command.
  return (frame && afterFrames && frames > *afterFrames) ||
         (at != FaultPhase::kNone && at == phase) ||
         (!word.empty() && command.find(word) != std::string_view::npos);
}

bool FaultSet::AnswersError(std::string_view line) const {
  return errorAll || Contains(errorWords, line);
}
bool FaultSet::Mutes(std::string_view line) const {
  return Contains(muteWords, line);
}
bool FaultSet::Garbles(std::string_view line) const {
  return Contains(garbleWords, line);
}
bool FaultSet::Forgets(std::string_view line) const {
  return Contains(forgetWords, line);
}

bool AddFault(FaultSet* faults, std::string_view spec, std::string* error) {
  const size_t equals = spec.find('=');
  const std::string_view name = spec.substr(0, equals);
  const bool hasArgument = equals != std::string_view::npos;
  // hasArgument keeps "error" (every command) apart from "error=" (an empty word, refused).
  const std::string_view argument = hasArgument ? spec.substr(equals + 1) : std::string_view();

  struct Flag {
    const char* name;
    // A pointer to member lets one loop set whichever flag the name picks.
    bool FaultSet::*member;
  };
  static constexpr Flag kFlags[] = {
      {"silence", &FaultSet::silence},
      {"echo", &FaultSet::echo},
      {"no-bootloader", &FaultSet::noBootloader},
      {"no-start", &FaultSet::noStart},
      {"dataflash", &FaultSet::dataFlash},
      {"settings-fail", &FaultSet::settingsFail},
      {"uninitialized", &FaultSet::uninitialized},
  };
  for (const Flag& flag : kFlags) {
    if (name != flag.name) continue;
    if (hasArgument) {
      *error = "fault \"" + std::string(name) + "\" takes no argument";
      return false;
    }
    faults->*flag.member = true;
    return true;
  }

  if (name == "error") {
    if (!hasArgument) {
      faults->errorAll = true;
    } else if (argument.empty()) {
      *error = "fault \"error=\" needs a word";
      return false;
    } else {
      faults->errorWords.emplace_back(argument);
    }
    return true;
  }
  struct Words {
    const char* name;
    std::vector<std::string> FaultSet::*words;
  };
  static const Words kWords[] = {
      {"mute", &FaultSet::muteWords},
      {"garble", &FaultSet::garbleWords},
      {"forget", &FaultSet::forgetWords},
  };
  for (const Words& words : kWords) {
    if (name != words.name) continue;
    // Without '=' the argument is empty as well, so "mute" alone is refused.
    if (argument.empty()) {
      *error = "fault \"" + std::string(name) + "\" needs a word";
      return false;
    }
    (faults->*words.words).emplace_back(argument);
    return true;
  }
  if (name == "drop" || name == "cut") {
    LineFault& line = name == "drop" ? faults->drop : faults->cut;
    uint32_t count = 0;
    // A count is tried before the phase names, then the cmd: form; "cmd:" with nothing after it
    // falls through to the error.
    if (ParseCount(argument, &count)) {
      line.afterFrames = count;
      return true;
    }
    if (const std::optional<FaultPhase> phase = FindPhase(argument, false)) {
      line.phase = *phase;
      return true;
    }
    if (argument.starts_with(kCommandPrefix) && argument.size() > kCommandPrefix.size()) {
      line.word = argument.substr(kCommandPrefix.size());
      return true;
    }
    *error = "fault \"" + std::string(name) +
             "\" needs a frame count, a phase (boot, version, erase, program, vectors, "
             "restart, restore) or cmd:WORD";
    return false;
  }
  if (name == "refuse") {
    if (const std::optional<FaultPhase> phase = FindPhase(argument, true)) {
      faults->refusePhase = *phase;
      return true;
    }
    *error = "fault \"refuse\" needs a phase of frames (version, erase, program, vectors)";
    return false;
  }
  if (name == "restart-as") {
    faults->restartAs = FindSimModel(argument);
    if (faults->restartAs != nullptr) return true;
    *error = "fault \"restart-as\" needs a model (Tz30, Tz3k ...)";
    return false;
  }
  if (name == "swap") {
    // Plain "swap" stores an empty string, which still engages the optional and stands for the
    // model's factory version.
    if (hasArgument && !IsVersionText(argument)) {
      *error = "fault \"swap\" takes a version X.YZ";
      return false;
    }
    faults->swapVersion = std::string(argument);
    return true;
  }
  if (name == "corrupt") {
    uint32_t frame = 1;
    // 0 is refused because corruptWriteFrame uses 0 for no fault; without an argument the first
    // write frame is chosen.
    if (hasArgument && (!ParseCount(argument, &frame) || frame == 0)) {
      *error = "fault \"corrupt\" needs a write frame number from 1";
      return false;
    }
    faults->corruptWriteFrame = frame;
    return true;
  }
  *error = "unknown fault \"" + std::string(name) + "\"";
  return false;
}

// Skipping rows with letter 0 keeps a zero letter from matching the text-command phases; '@' has
// no row of its own and counts as programming too.
FaultPhase PhaseOfLetter(char letter) {
  for (const PhaseName& entry : kPhases) {
    if (entry.letter != 0 && entry.letter == letter) return entry.phase;
  }
  return letter == '@' ? FaultPhase::kProgram : FaultPhase::kNone;
}

}  // namespace vorobsl::sim
