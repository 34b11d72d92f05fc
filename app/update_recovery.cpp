// Whose instrument it is: the update journal for an instrument that cannot
// say (waiting in its bootloader, or running new firmware with its settings
// at their defaults after an update that did not finish), and the journal
// entry every update writes before the bootloader starts.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/data_files.h"
#include "app/engine_session.h"
#include "app/messages.h"
#include "app/recovery_evidence.h"
#include "app/recovery_policy.h"
#include "app/settings_history.h"
#include "app/shown_text.h"
#include "app/updater.h"
#include "host/clock.h"
#include "host/files.h"
#include "host/result_codes.h"
#include "serial/port_device.h"

namespace vorobsl {

namespace {

// True when both files can be read and hold the same text.
bool SameText(const std::string& a, const std::string& b) {
  std::unique_ptr<char[]> first;
  std::unique_ptr<char[]> second;
  return LoadWholeFile(a.c_str(), &first) >= 0 && LoadWholeFile(b.c_str(), &second) >= 0 &&
         std::strcmp(first.get(), second.get()) == 0;
}

// Whose settings they are: serial number, name, when and on which port.
std::string Describe(const RecoveryCandidate& c) {
  return c.who.model + " \"" + ShownText(c.who.name) + "\", serial number " +
         (c.who.serial.empty() ? "(none)" : ShownText(c.who.serial)) + ", saved " +
         UtcText(c.who.savedAt) + (c.entry ? ", on " + ShownText(c.entry->port) : std::string());
}

std::string List(const std::vector<RecoveryCandidate>& candidates) {
  std::string list;
  for (const RecoveryCandidate& c : candidates)
    list += "\n  " + Describe(c);
  return list;
}

}  // namespace

std::string Updater::InstrumentSerial() const {
  return engine_.protocol.SerialNumberAs(state_.model.modelIndex);
}

std::vector<RecoveryCandidate> Updater::KnownCandidates(int modelIndex) {
  // A candidate of another model than the image is refused as such once chosen.
  const auto fileCandidate = [](const std::string& path, SettingsFileInfo fallback) {
    const std::optional<SettingsFileInfo> who = ReadSettingsFileInfo(path);
    RecoveryCandidate c{who.value_or(fallback), path, std::nullopt, {}, ""};
    c.problem = SettingsFileProblem(path, c.who.modelIndex);
    return c;
  };
  if (!request_.settingsFile.empty()) return {fileCandidate(request_.settingsFile, {})};
  std::vector<std::string> unreadable;
  std::vector<RecoveryCandidate> known =
      OpenEntryCandidates(journal_, engine_.dataFolder, &unreadable);
  for (const std::string& path : unreadable) {
    engine_.log.Write(VoroLog::kErrors, "VoroBSL Host",
                      "Skipped journal entry %s: it cannot be read", path.c_str());
  }
  // What an earlier version left: its one file per model, when the journal
  // knows of nothing.
  const std::string modelFile = SettingsFileName(engine_.dataFolder, state_.targetModelName);
  std::error_code error;
  if (known.empty() && modelIndex == kModelUnknown && std::filesystem::exists(modelFile, error)) {
    known.push_back(fileCandidate(
        modelFile, SettingsFileInfo{engine_.host.modelIndex, state_.targetModelName, "", "", 0}));
  }
  return known;
}

int Updater::ChooseRecovery(int modelIndex) {
  const std::string& caption = state_.caption;
  const std::string& m = state_.targetModelName;
  const bool inBootloader = modelIndex == kModelUnknown;
  const std::string situation =
      inBootloader ? "Your instrument is waiting for new firmware: an update did not finish."
                   : "Your " + m + " runs new firmware with its settings at their defaults: an " +
                         "update may not have finished.";
  const std::string noGuess =
      "\n\nThe " + caption + " does not guess which instrument this is." +
      (request_.recoveryAdvice.empty() ? "" : " " + request_.recoveryAdvice);

  RecoveryQuery query;
  query.modelIndex = modelIndex;
  query.version = inBootloader ? 0 : state_.model.version;
  query.port = SystemPortIdentity(request_.recordedPort.empty() ? request_.commPortName
                                                                : request_.recordedPort);
  query.assumeYes = request_.assumeYes;
  query.recoverSerial = request_.recoverSerial;
  query.settingsNamed = !request_.settingsFile.empty();
  query.now = engine_.context.clock.CalendarTime();
  query.portRuns = RunsOnPort(journal_, query.port);
  query.portSeenUnplugged = request_.portSeenUnplugged;
  const RecoveryVerdict verdict = DecideRecovery(query, KnownCandidates(modelIndex));
  const std::vector<RecoveryCandidate>& candidates = verdict.candidates;

  switch (verdict.outcome) {
    case RecoveryOutcome::kNone:
      if (!inBootloader) return 0;  // nothing to give back
      return FirmwareAlone(situation + "\n\nThe " + caption +
                           " has no record of which instrument it is.");
    case RecoveryOutcome::kStopNoSerial:
      Error(situation + "\n\nNo unfinished update of serial number " + request_.recoverSerial +
                " is known.",
            "Recovery Error");
      return kCancelled;
    case RecoveryOutcome::kStopNoRecord:
      Error(
          situation + "\n\nThe " + caption + " has no record of which instrument it is." + noGuess,
          "Recovery Error");
      return kCancelled;
    case RecoveryOutcome::kStopAmbiguous:
      Error(situation + " More than one update did not finish:" + List(candidates) + noGuess,
            "Recovery Error");
      return kCancelled;
    case RecoveryOutcome::kStopNotHere:
      Error(situation + "\n\nNo unfinished update was recorded on Comm Port \"" +
                request_.portText + "\"; those recorded were of" + List(candidates) + noGuess,
            "Recovery Error");
      return kCancelled;
    case RecoveryOutcome::kStopNotCertain:
      Error(situation + "\n\nThe update that did not finish on Comm Port \"" + request_.portText +
                "\" was of the\n  " + Describe(candidates[0]) + "\nbut this may be another " +
                "instrument: " + PortChangedHands(*candidates[0].entry, query) + "." + noGuess,
            "Recovery Error");
      return kCancelled;
    case RecoveryOutcome::kTake:
    case RecoveryOutcome::kOffer:
      break;
  }

  const RecoveryCandidate* chosen = nullptr;
  for (const RecoveryCandidate& c : candidates) {
    if (query.settingsNamed && !c.problem.empty()) {
      Error("The settings file \"" + c.file + "\" cannot be used: " + c.problem + ".",
            "Settings Error");
      return kNotUnderstood;
    }
    // An instrument that says who it is gets only its own.
    const std::string serial = inBootloader ? "" : InstrumentSerial();
    if (query.settingsNamed && !serial.empty() && c.who.serial != serial) {
      Error("The settings file \"" + c.file + "\" cannot be used: it holds the settings of " +
                Describe(c) + ", and this " + m + " has serial number " + ShownText(serial) + ".",
            "Settings Error");
      return kNotUnderstood;
    }
    // Answering for the user, the firmware alone is no choice to make.
    if (verdict.outcome == RecoveryOutcome::kTake && !c.problem.empty()) {
      Error(situation + "\n\nIt is the\n  " + Describe(c) +
                "\nbut the settings saved for it cannot be used: " + c.problem + "." + noGuess,
            "Recovery Error");
      return kCancelled;
    }
    // Saved settings that cannot be given back are said to be so; the
    // firmware alone is asked about once every candidate is declined.
    if (!c.problem.empty()) continue;
    if (verdict.outcome == RecoveryOutcome::kTake ||
        Ask(situation + "\n\nThe settings to give back are those of\n  " + Describe(c) +
                "\n\nClick OK to finish the update with these settings.\nClick CANCEL if this " +
                "is another instrument.",
            "Recover Settings")) {
      chosen = &c;
      break;
    }
  }
  if (chosen == nullptr) {
    std::string unusable;
    for (const RecoveryCandidate& c : candidates) {
      if (!c.problem.empty()) {
        unusable += "\n\nIt may be the\n  " + Describe(c) +
                    "\nbut the settings saved for it cannot be used: " + c.problem + ".";
      }
    }
    return FirmwareAlone(situation + unusable);
  }

  if (chosen->who.modelIndex != engine_.host.modelIndex) {
    const std::string& found = chosen->who.model;
    Error("The " + caption + " expected to find a " + m + ";\nhowever, the instrument is the " +
              Describe(*chosen) + ".\n\nThis updater can not update a " + found + ".",
          "Wrong Device");
    return kWrongModel;
  }
  // Another port's update may have taken it while the question was open.
  if (chosen->entry && !journal_.Take(*chosen->entry)) {
    Error(situation + "\n\nThe update of the " + Describe(*chosen) + " is running on another port.",
          "Recovery Error");
    return kCancelled;
  }
  // What this instrument itself answered is kept, though another's settings go in.
  const int kept = KeepOwnSave();
  if (kept < 0) return kept;
  // What the interrupted run saved is still in the data folder: once its
  // settings are back it goes, never to be offered to another instrument.
  if (ownFile_.empty() && !chosen->file.empty()) {
    const std::string modelFile = SettingsFileName(engine_.dataFolder, m);
    if (chosen->file == modelFile) {
      ownFile_ = modelFile;
    } else if (SameText(state_.settingsFileName, chosen->file)) {
      ownFile_ = state_.settingsFileName;
    }
  }
  state_.settingsFileName = chosen->file;
  state_.settingsNotSaved = chosen->file.empty();
  engine_.protocol.haveSettings = 0;  // the restore reads the chosen file
  entry_ = chosen->entry;
  Phase("recovery started");
  return 1;
}

// The last choice of every recovery question: no one's settings. An
// instrument found running keeps what it holds; one found in its bootloader,
// or whose settings could not be read, gets none.
int Updater::FirmwareAlone(const std::string& situation) {
  const bool ownSaved = !ownFile_.empty() && !state_.settingsNotSaved;
  if (!Ask(situation + "\n\nClick OK to load the " + state_.targetModelName + " firmware " +
               (ownSaved ? "keeping the settings it holds now."
                         : "without restoring any settings.") +
               "\nClick CANCEL to stop.",
           "Recover Settings")) {
    return kCancelled;
  }
  if (ownSaved) return 0;
  state_.settingsNotSaved = true;
  return 1;
}

int Updater::KeepOwnSave() {
  if (ownFile_.empty() || state_.settingsNotSaved) return 1;
  const int r =
      CopyToHistory(engine_.context.disk, engine_.dataFolder, ownFile_, state_.model.modelName,
                    InstrumentSerial(), engine_.context.clock.CalendarTime(), nullptr);
  if (r < 0) {
    view_.Notice(JournalError(state_.caption, state_.targetModelName, engine_.dataFolder, r));
    return kSettingsFileDenied;
  }
  return 1;
}

// This very instrument's own update got past its restart but did not see its
// settings back: what it answers now may hold the new firmware's defaults, so
// the settings that update saved are the ones to give back, and its entry goes on.
void Updater::ResumeOwnRestore() {
  const std::string serial = InstrumentSerial();
  if (serial.empty()) return;
  for (const JournalEntry& e : journal_.OpenEntries()) {
    const std::string file = SettingsPathOf(e, engine_.dataFolder);
    if (e.modelIndex != state_.model.modelIndex || e.serial != serial || !MayRunItsNewFirmware(e) ||
        e.imageVersion != state_.model.version || file.empty() ||
        !SettingsFileProblem(file, e.modelIndex).empty() || !journal_.Take(e)) {
      continue;
    }
    // What it holds now is kept all the same.
    if (KeepOwnSave() < 0) {
      journal_.LetGo(e);
      return;
    }
    engine_.log.Write(VoroLog::kMilestones, "VoroBSL Host",
                      "Restoring the settings of unfinished update %s", e.id.c_str());
    state_.settingsFileName = file;
    engine_.protocol.haveSettings = 0;  // the restore reads that file, not what was just read
    entry_ = e;
    Phase("recovery started");
    return;
  }
}

int Updater::BeginJournal() {
  const InstrumentModel& model = state_.model;
  const Voro_protocol& protocol = engine_.protocol;
  JournalEntry entry;
  entry.modelIndex = model.modelIndex;
  entry.model = model.modelName;
  entry.serial = InstrumentSerial();
  entry.name = protocol.DeviceNameAs(model.modelIndex);
  entry.firmwareVersion = model.version;
  entry.imageTitle = engine_.host.title;
  entry.imageModel = engine_.host.modelIndex;
  entry.imageVersion = state_.imageVersion;
  // Recorded by a name that follows the adapter to another ttyUSB number.
  entry.port =
      request_.recordedPort.empty() ? StablePortName(request_.commPortName) : request_.recordedPort;
  entry.savedAt = engine_.context.clock.CalendarTime();
  entry.startedAt = startedAt_;
  if (model.saveSettings != 0 && !state_.settingsNotSaved) {
    const int r = CopyToHistory(engine_.context.disk, engine_.dataFolder, state_.settingsFileName,
                                entry.model, entry.serial, entry.savedAt, &entry.settingsFile);
    if (r < 0) return r;
  }
  // An earlier unfinished update of this very instrument is over: it was
  // found running and its settings were read again. Never one running beside
  // this one, whatever serial number its instrument gave. Without a serial
  // number the port tells which instrument it is, and only while that update
  // had not erased the flash: after that, the instrument it left waiting may
  // be another, moved to another port. (An entry that kept no settings has
  // nothing to give to any instrument: a later run on its port ends it.)
  const std::string port = SystemPortIdentity(entry.port);
  for (JournalEntry& earlier : journal_.OpenEntries()) {
    const bool same = entry.serial.empty()
                          ? earlier.serial.empty() && SystemPortIdentity(earlier.port) == port &&
                                (!earlier.Passed(kPhaseErased) || earlier.settingsFile.empty())
                          : earlier.serial == entry.serial;
    if (same && earlier.modelIndex == entry.modelIndex && journal_.Take(earlier)) {
      journal_.Close(&earlier, "superseded", entry.savedAt);
      journal_.LetGo(earlier);
    }
  }
  entry.phases.emplace_back(state_.settingsNotSaved ? "started without settings" : "settings saved",
                            entry.savedAt);
  const int r = journal_.Begin(&entry);
  if (r < 0) return r;
  entry_ = entry;
  ownEntry_ = true;
  return 1;
}

void Updater::Phase(const std::string& phase) {
  if (!entry_) return;
  const int r = journal_.Pass(&*entry_, phase, engine_.context.clock.CalendarTime());
  if (r < 0) {
    engine_.log.Write(VoroLog::kErrors, "VoroBSL Host", "Could not record \"%s\" in journal %s",
                      phase.c_str(), entry_->id.c_str());
    RecordFailed(r);
  }
}

void Updater::RecordFailed(int r) {
  if (r >= 0) return;
  if (state_.recordsError == 0) state_.recordsError = r;
  if (state_.pastNoReturn) state_.recordsIncomplete = true;
}

void Updater::EndJournal(int r) {
  if (entry_) entry_->error = std::min(r, 0);
  if (r < 0 && !state_.pastNoReturn && ownEntry_) {
    // The instrument never left its firmware: there is nothing to finish.
    RecordFailed(journal_.Close(&*entry_, "cancelled", engine_.context.clock.CalendarTime()));
  } else if (r < 0) {
    Phase(kPhaseStopped + std::to_string(r));
  } else if (state_.settingsIncomplete || state_.recordsIncomplete) {
    // Open until a restore is verified complete and recorded.
    Phase(state_.settingsIncomplete ? "settings not all restored" : "not all recorded");
  } else if (entry_) {
    const int closed = journal_.Close(&*entry_, "finished", engine_.context.clock.CalendarTime());
    if (closed < 0) {
      engine_.log.Write(VoroLog::kErrors, "VoroBSL Host", "Could not close journal %s",
                        entry_->id.c_str());
    }
    RecordFailed(closed);
  }
  if (entry_) journal_.LetGo(*entry_);
  entry_.reset();
  ownEntry_ = false;
}

}  // namespace vorobsl
