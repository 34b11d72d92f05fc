// Whose instrument it is: the update journal for an instrument that cannot
// say (waiting in its bootloader, or running new firmware with its settings
// at their defaults after an update that did not finish), and the journal
// entry every update writes before the bootloader starts.
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/data_files.h"
#include "app/engine_session.h"
#include "app/settings_history.h"
#include "app/updater.h"
#include "host/clock.h"
#include "host/files.h"
#include "host/result_codes.h"

namespace vorobsl {

namespace {

// One instrument whose settings might be given back.
struct Candidate {
  SettingsFileInfo who;
  std::string file;  // empty: its update saved no settings
  std::optional<JournalEntry> entry;
};

// True when both files can be read and hold the same text.
bool SameText(const std::string& a, const std::string& b) {
  std::unique_ptr<char[]> first;
  std::unique_ptr<char[]> second;
  return LoadWholeFile(a.c_str(), &first) >= 0 && LoadWholeFile(b.c_str(), &second) >= 0 &&
         std::strcmp(first.get(), second.get()) == 0;
}

std::string Describe(const Candidate& c) {
  return c.who.model + " \"" + c.who.name + "\", serial number " +
         (c.who.serial.empty() ? "(none)" : c.who.serial) + ", saved " + UtcText(c.who.savedAt);
}

Candidate FromEntry(const JournalEntry& e) {
  return {{e.modelIndex, e.model, e.name, e.serial, e.savedAt}, e.settingsFile, e};
}

// The serial number the instrument gave, where its kind has one.
std::string SerialOf(const InstrumentModel& model, const Voro_protocol& protocol) {
  if (FamilyOf(model.modelIndex) == InstrumentFamily::kLogger)
    return protocol.settings.serialNumber;
  if (FamilyOf(model.modelIndex) == InstrumentFamily::kBench) return protocol.info.sn;
  return "";
}

}  // namespace

int Updater::ChooseRecovery(int model) {
  const std::string& caption = state_.caption;
  const std::string& m = state_.targetModelName;
  const std::string modelFile = SettingsFileName(engine_.dataFolder, m);
  const std::string situation =
      model == kModelUnknown
          ? "Your instrument is waiting for new firmware: an update did not finish."
          : "Your " + m + " runs new firmware with its settings at their defaults: an update " +
                "did not finish.";
  const std::string how = "Choose with --recover-serial SN or --settings FILE.";

  std::vector<Candidate> candidates;
  if (!request_.settingsFile.empty()) {
    const std::optional<SettingsFileInfo> who = ReadSettingsFileInfo(request_.settingsFile);
    if (!who) {
      Error("The file \"" + request_.settingsFile + "\" holds no settings this " + caption +
                " can give back.",
            "Settings Error");
      return kNotUnderstood;
    }
    candidates.push_back({*who, request_.settingsFile, std::nullopt});
  } else {
    // Running firmware is only taken for an interrupted update's when it is
    // the firmware that update wrote: a new instrument must never get
    // another's identity.
    for (const JournalEntry& e : journal_.OpenEntries()) {
      if (model == kModelUnknown || (e.modelIndex == model && e.Passed(kPhaseRestarted) &&
                                     e.imageVersion == state_.model.version)) {
        candidates.push_back(FromEntry(e));
      }
    }
    // What an earlier version left: its one file per model is the one candidate.
    std::error_code error;
    if (candidates.empty() && model == kModelUnknown && std::filesystem::exists(modelFile, error)) {
      const std::optional<SettingsFileInfo> who = ReadSettingsFileInfo(modelFile);
      candidates.push_back({who.value_or(SettingsFileInfo{engine_.host.modelIndex, m, "", "", 0}),
                            modelFile, std::nullopt});
    }
  }
  if (!request_.recoverSerial.empty()) {
    std::erase_if(candidates,
                  [&](const Candidate& c) { return c.who.serial != request_.recoverSerial; });
    if (candidates.empty()) {
      Error(situation + "\n\nNo unfinished update of serial number " + request_.recoverSerial +
                " is known.",
            "Recovery Error");
      return kCancelled;
    }
  }
  if (candidates.empty() && model != kModelUnknown) return 0;  // nothing to offer

  const Candidate* chosen = nullptr;
  if (candidates.empty()) {
    const std::string unknown =
        situation + "\n\nThe " + caption + " has no record of which instrument it is.";
    if (request_.assumeYes) {
      Error(unknown + "\n\nTo give it settings saved earlier, name their file with --settings " +
                "FILE; to load the " + m + " firmware without settings, answer the question " +
                "without --yes.",
            "Recovery Error");
      return kCancelled;
    }
    // Going on, the restore finds no file and says so.
    return Ask(unknown + "\n\nClick OK to load the " + m +
                   " firmware without restoring any settings.\nClick CANCEL to stop.",
               "Recover Settings")
               ? 1
               : kCancelled;
  }
  if (candidates.size() > 1 && request_.assumeYes) {
    std::string list;
    for (const Candidate& c : candidates)
      list += "\n  " + Describe(c);
    Error(situation + " More than one update did not finish:" + list + "\n\nThe " + caption +
              " does not guess which instrument this is. " + how,
          "Recovery Error");
    return kCancelled;
  }
  for (const Candidate& c : candidates) {
    if (Ask(situation + "\n\nThe settings to give back are those of\n  " + Describe(c) +
                "\n\nClick OK to finish the update with these settings.\nClick CANCEL " +
                (candidates.size() > 1 ? "if this is another instrument." : "to stop."),
            "Recover Settings")) {
      chosen = &c;
      break;
    }
  }
  if (chosen == nullptr) return model == kModelUnknown ? kCancelled : 0;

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
  // What the interrupted run saved is still in the data folder: once its
  // settings are back it goes, never to be offered to another instrument.
  if (chosen->file == modelFile) {
    ownFile_ = modelFile;
  } else if (!chosen->file.empty() && SameText(state_.settingsFileName, chosen->file)) {
    ownFile_ = state_.settingsFileName;
  }
  state_.settingsFileName = chosen->file;
  state_.settingsNotSaved = chosen->file.empty();
  entry_ = chosen->entry;
  Phase("recovery started");
  return 1;
}

// This very instrument's own update got past its restart but did not see its
// settings back: what it answers now may hold the new firmware's defaults, so
// the settings that update saved are the ones to give back, and its entry goes on.
void Updater::ResumeOwnRestore() {
  const std::string serial = SerialOf(state_.model, engine_.protocol);
  if (serial.empty()) return;
  std::error_code error;
  for (const JournalEntry& e : journal_.OpenEntries()) {
    if (e.modelIndex != state_.model.modelIndex || e.serial != serial ||
        !e.Passed(kPhaseRestarted) || e.settingsFile.empty() ||
        !std::filesystem::exists(e.settingsFile, error) || !journal_.Take(e)) {
      continue;
    }
    engine_.log.Write(VoroLog::kMilestones, "VoroBSL Host",
                      "Restoring the settings of unfinished update %s", e.id.c_str());
    state_.settingsFileName = e.settingsFile;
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
  entry.serial = SerialOf(model, protocol);
  if (FamilyOf(model.modelIndex) == InstrumentFamily::kLogger)
    entry.name = protocol.settings.deviceName;
  entry.firmwareVersion = model.version;
  entry.imageTitle = engine_.host.title;
  entry.imageModel = engine_.host.modelIndex;
  entry.imageVersion = state_.imageVersion;
  entry.port = request_.commPortName;
  entry.savedAt = HostCalendarTime();
  if (model.saveSettings != 0 && !state_.settingsNotSaved) {
    const int r = CopyToHistory(engine_.dataFolder, state_.settingsFileName, entry.model,
                                entry.serial, entry.savedAt, &entry.settingsFile);
    if (r < 0) return r;
  }
  // An earlier unfinished update of this very instrument is over: it was
  // found running and its settings were read again. Never one running beside
  // this one, whatever serial number its instrument gave.
  for (JournalEntry& earlier : journal_.OpenEntries()) {
    if (!entry.serial.empty() && earlier.modelIndex == entry.modelIndex &&
        earlier.serial == entry.serial && journal_.Take(earlier)) {
      journal_.Close(&earlier, "superseded", entry.savedAt);
      journal_.LetGo(earlier);
    }
  }
  entry.phases.emplace_back(state_.settingsNotSaved ? "started without settings" : "settings saved",
                            entry.savedAt);
  const int r = journal_.Begin(&entry);
  if (r < 0) return r;
  entry_ = entry;
  return 1;
}

void Updater::Phase(const std::string& phase) {
  if (!entry_) return;
  if (journal_.Pass(&*entry_, phase, HostCalendarTime()) < 0) {
    engine_.log.Write(VoroLog::kErrors, "VoroBSL Host", "Could not record \"%s\" in journal %s",
                      phase.c_str(), entry_->id.c_str());
  }
}

void Updater::EndJournal(int r) {
  if (r < 0) {
    Phase("stopped with error " + std::to_string(r));
  } else if (state_.settingsIncomplete) {
    // Open until a restore is verified complete.
    Phase("settings not all restored");
  } else if (entry_) {
    journal_.Close(&*entry_, "finished", HostCalendarTime());
  }
  if (entry_) journal_.LetGo(*entry_);
  entry_.reset();
}

}  // namespace vorobsl
