// The frame around the update sequence: what every run starts with, how it
// ends after success or failure, how bootloader progress reaches the bar, and
// the image and the request the runs work from.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>

#include "app/data_files.h"
#include "app/engine_session.h"
#include "app/firmware_signature.h"
#include "app/messages.h"
#include "app/progress_bar.h"
#include "app/updater.h"
#include "bootloader/bsl_operations.h"
#include "bootloader/ti_txt_reader.h"
#include "host/files.h"
#include "host/result_codes.h"
#include "host/wait.h"

namespace vorobsl {

Updater::Updater(EngineSession& engine, UpdateView& view)
    : engine_(engine), view_(view), journal_(engine.dataFolder, engine.context.disk) {
  TakeImage();
  state_.caption = WindowCaption();
  engine_.host.progress = [this](uint32_t, uint32_t, int, char kind) {
    return ProgressCallback(kind);
  };
}

Updater::~Updater() {
  engine_.host.progress = nullptr;
  // An update that never came back (its program cut off) holds its entry no more.
  if (entry_) journal_.LetGo(*entry_);
}

void Updater::TakeImage() {
  const VoroBSLHost& host = engine_.host;
  state_.targetModelName = InstrumentModelAt(host.modelIndex).name;
  state_.imageVersion = static_cast<uint32_t>(host.version);
  state_.eraseStep = 1;
  state_.uploadStep = UploadProgressStep(host.imageLength);
  state_.settingsFileName = SettingsFileName(engine_.dataFolder, state_.targetModelName);
  state_.signature.reset();
}

std::optional<Message> Updater::LoadFirmwareFile(
    const std::string& path, const SignaturePolicy& policy,
    const std::function<bool(const Message&)>& loadUnsigned) {
  const auto refused = [this](const Message& message, int code) {
    state_.fileError = code;
    return message;
  };
  std::error_code error;
  if (std::filesystem::is_directory(path, error))
    return refused(FolderNotFirmware(path), kNotTiText);
  VoroBSLHost& host = engine_.host;
  // The bytes checked are the bytes loaded: a file replaced in between is not.
  std::string text;
  if (const int r = BSLReadTIFile(&host, path.c_str(), &text); r < 0) {
    return refused(FileError(state_.caption, r, path), r);
  }
  std::vector<SigningKey> keys;
  std::string problem;
  if (LoadTrustedKeys(policy, &keys, &problem) < 0) {
    return refused(KeyFileError(problem), kBadKeyFile);
  }
  const SignatureCheck check = CheckFileSignature(text, path, keys);
  const int verdict = SignatureResult(check, policy.requireSigned);
  if (verdict < 0) {
    engine_.log.Write(VoroLog::kErrors, "VoroBSL Host", "Firmware file %s refused: signature %s",
                      path.c_str(), SignatureLine(check).c_str());
    return refused(SignatureMessage(path, check, verdict), verdict);
  }
  if (verdict == 0 && loadUnsigned && !loadUnsigned(UnsignedQuestion(path))) return std::nullopt;
  // A refused file has already reset the vector table: the image that stays
  // must be sent with its own vectors.
  uint32_t vectors[kVectorCount];
  std::copy(std::begin(host.vectors), std::end(host.vectors), vectors);
  const int r = BSLLoadTIText(&host, text, path.c_str());
  if (r < 0) {
    std::copy(std::begin(vectors), std::end(vectors), host.vectors);
    return refused(FileError(state_.caption, r, path), r);
  }
  TakeImage();
  state_.signature = check;
  state_.fileError = 0;
  engine_.log.Write(VoroLog::kMilestones, "VoroBSL Host", "Firmware file %s signature %s",
                    path.c_str(), SignatureLine(check).c_str());
  return std::nullopt;
}

std::optional<Message> Updater::DataEraseWarning() const {
  if (request_.repMode || request_.factoryMode) return std::nullopt;
  if (InstrumentModelAt(kModelTz3k).updateErasesData == 0) return std::nullopt;
  return EraseWarning(state_.caption, state_.targetModelName);
}

int Updater::StartUpdate() {
  state_.updating = true;
  engine_.context.stopRequested = false;
  SetProgress(0);
  state_.settingsFileName = request_.savedSettingsFile.empty()
                                ? SettingsFileName(engine_.dataFolder, state_.targetModelName)
                                : request_.savedSettingsFile;

  // Nothing learned about an earlier instrument may leak into this run.
  engine_.protocol.ForgetInstrument();
  state_.model = InstrumentModel{};
  state_.settingsNotSaved = false;
  state_.settingsIncomplete = false;
  state_.settingsError = 0;
  state_.settingsReadBack = false;
  state_.settingDifferences.clear();
  state_.recordsIncomplete = false;
  state_.recordsError = 0;
  state_.pastNoReturn = false;
  state_.quitRefused = false;
  state_.leftAlone = LeftAlone::kNo;
  entry_.reset();
  ownEntry_ = false;
  ownFile_.clear();

  startedAt_ = engine_.context.clock.CalendarTime();
  view_.ShowStatus("Connecting to " + state_.targetModelName + "...");
  const LineTally before = engine_.Traffic();
  const uint64_t pausedBefore = engine_.context.pausedMs;
  const uint32_t start = engine_.context.clock.Milliseconds();
  const int r = RunUpdate();
  // What the wire-time benchmark weighs the run's time against.
  const LineTally after = engine_.Traffic();
  engine_.log.Write(VoroLog::kVerbose, "VoroBSL Host",
                    "Update took %lu ms: %llu bytes to the instrument, %llu bytes from it, "
                    "%llu ms in the sequence's own pauses",
                    static_cast<unsigned long>(engine_.context.clock.Milliseconds() - start),
                    static_cast<unsigned long long>(after.written - before.written),
                    static_cast<unsigned long long>(after.read - before.read),
                    static_cast<unsigned long long>(engine_.context.pausedMs - pausedBefore));
  if (r <= 0) {
    view_.HideStatus();
    SetProgress(0);
    BSLDisconnect(&engine_.host);
    engine_.protocol.VPDisconnect();
  } else if (!state_.settingsIncomplete && !ownFile_.empty()) {
    // The model's file was only the fallback for an interrupted update (its
    // copy in history stays); while the settings are not all back it is kept.
    // Gone before the entry closes: a cut between the two leaves an open
    // entry, which the next run finishes, never a file nobody owns.
    RecordFailed(RemoveFile(engine_.context.disk, ownFile_.c_str()));
  }
  EndJournal(r);
  if (r > 0) ReportSuccess((engine_.context.clock.Milliseconds() - start) / 1000);
  if (r == 0) view_.ShowStatus(LeftAloneStatus(state_.leftAlone, state_.model));
  // A new serial number is for one instrument only.
  request_.replaceSerial = false;
  request_.newSerial.clear();
  state_.updating = false;
  return r;
}

void Updater::ReportSuccess(unsigned long seconds) {
  SetProgress(kProgressEnd);
  if (state_.recordsIncomplete) {
    view_.Notice(RecordsIncomplete(state_.caption, state_.targetModelName, engine_.dataFolder,
                                   state_.recordsError));
  }
  // The status line stays after the message: it must not call a restore
  // that did not finish, or a run the data folder could not record, a success.
  view_.ShowStatus(
      state_.settingsIncomplete ? "Updated firmware in " + std::to_string(seconds) +
                                      " seconds, but the settings were not all restored."
      : state_.recordsIncomplete
          ? "Updated firmware in " + std::to_string(seconds) +
                " seconds, but the data folder could not record it."
          : "Successfully updated firmware in " + std::to_string(seconds) + " seconds.");
  engine_.log.Write(VoroLog::kVerbose, "VoroBSL Host", "Finished updating device in %lu seconds",
                    seconds);
}

void Updater::Stop() {
  engine_.context.stopRequested = true;
}

bool Updater::KeepGoing() const {
  return !engine_.context.stopRequested;
}

void Updater::Interrupt() {
  if (!state_.updating) return;
  if (!state_.pastNoReturn) {
    Stop();
  } else if (!state_.quitRefused) {
    state_.quitRefused = true;
    view_.Notice(DontQuit(state_.caption, state_.targetModelName));
  }
}

bool Updater::ProgressCallback(char kind) {
  if (kind == kBslBootRequestNext) {
    // The last moment a Ctrl-C cancels: the instrument still runs its firmware.
    view_.Pump();
    const bool goOn = KeepGoing();
    state_.pastNoReturn = goOn;
    return goOn;
  }
  if (kind == 'X') {
    Advance(state_.eraseStep);
  } else if (kind == 'W') {
    state_.uploadProgress += state_.uploadStep;
    SetProgress(static_cast<int>(state_.uploadProgress + 0.5f));
  }
  view_.Pump();
  return KeepGoing();
}

}  // namespace vorobsl
