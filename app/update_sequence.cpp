// The update sequence: one instrument from its running firmware to the
// firmware the bootloader host holds, keeping its settings.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/engine_session.h"
#include "app/messages.h"
#include "app/preflight.h"
#include "app/progress_bar.h"
#include "app/settings_history.h"
#include "app/shown_text.h"
#include "app/update_checks.h"
#include "app/updater.h"
#include "bootloader/bsl_operations.h"
#include "firmware/flash_map.h"
#include "host/result_codes.h"
#include "host/wait.h"

namespace vorobsl {

namespace {

constexpr int kReconnects = 3;
constexpr uint32_t kReconnectPauseMs = 1000;

}  // namespace

void Updater::Status(const std::string& text) {
  view_.ShowStatus(text);
}

void Updater::SetProgress(int position) {
  // An image shorter than the upload's span moves the bar more than 69
  // positions; the bar stays within its range all the same.
  state_.progress = std::clamp(position, 0, kProgressEnd);
  view_.SetProgress(state_.progress);
}

void Updater::Error(const std::string& text, const std::string& title) {
  view_.Notice({title, text, NoticeKind::kError});
}

bool Updater::Ask(const std::string& text, const std::string& title) {
  return view_.Confirm({title, text, NoticeKind::kQuestion});
}

// The run ends with the code of the cause its message names: the port's own
// (missing, forbidden, busy, no serial port, out of the system's resources,
// a device server keeping its line) or an instrument that named a firmware
// version too old to update, so scripts see the cause; any other failure to
// connect is kNotListening, as its message says "unable to connect".
int Updater::ConnectFailed(int r) {
  view_.Notice(ConnectionError(state_.caption, state_.targetModelName, request_.portText, r,
                               state_.model.version));
  switch (r) {
    case kPortNotFound:
    case kPortNoPermission:
    case kPortInUse:
    case kNotSerialPort:
    case kOutOfMemory:
    case kServerKeepsItsLine:
      return r;
    case kFirmwareTooOld:
      return state_.model.version != 0 ? r : kNotListening;
    default:
      return kNotListening;
  }
}

// Stopped before the instrument left its firmware: nothing was changed.
int Updater::Cancelled() {
  engine_.protocol.VPDisconnect();
  view_.Notice(UpdateCancelled(state_.targetModelName));
  return kCancelled;
}

int Updater::LoaderFailed(int r, const std::string& title) {
  view_.Notice(LoaderError(state_.caption, state_.targetModelName, r, title));
  return r;
}

int Updater::RunUpdate() {
  const std::string& caption = state_.caption;
  const std::string& m = state_.targetModelName;
  const char* port = request_.commPortName.c_str();
  InstrumentModel& model = state_.model;
  Voro_protocol& protocol = engine_.protocol;
  VoroBSLHost& host = engine_.host;

  // An image without code (a file of vectors only) would be refused only
  // after the flash was erased: refuse it before the instrument is touched.
  if (host.imageLength == 0) return LoaderFailed(kMissingArgument, "Firmware Upload Error");

  // Nothing is touched before the settings can be kept and the image and the
  // new serial number are known to be good.
  if (const std::optional<PreflightFailure> failure =
          Preflight(caption, m, engine_.dataFolder, host, request_)) {
    view_.Notice(failure->message);
    return failure->code;
  }

  // 1. Connect. The bootloader answering instead means an earlier update was
  // interrupted: go straight to loading the firmware.
  int r = protocol.VPConnect(port, kConnectBaudCode, kConnectAttempts, &model);
  if (r < 0 && r != kBootloaderActive && r != kBootloaderWaiting) return ConnectFailed(r);
  const bool inBootloader = r == kBootloaderActive || r == kBootloaderWaiting;
  Advance(2);
  if (!KeepGoing()) return Cancelled();

  if (inBootloader) {
    // It cannot say who it is: the journal (or the user) must.
    r = ChooseRecovery(kModelUnknown);
    if (r < 0) return r;
  } else {
    state_.leftAlone = LeaveAlone(model, request_.onlyModels, request_.reloadSameVersion,
                                  host.modelIndex, state_.imageVersion);
    const UpdateVerdict verdict = CheckInstrument(model, host.modelIndex, state_.imageVersion);
    // An instrument left as it is is named in the records all the same: who
    // it is is read, never written.
    if (state_.leftAlone != LeftAlone::kNo || verdict == UpdateVerdict::kOtherModel ||
        verdict == UpdateVerdict::kTooOld) {
      protocol.VPReadIdentity();
    }
    // Not one the request wants changed: nothing more is said to it.
    if (state_.leftAlone != LeftAlone::kNo) return 0;
    // 3.-4. Model and version.
    switch (verdict) {
      case UpdateVerdict::kOtherModel: {
        view_.Notice(WrongDevice(caption, m, model.modelName));
        return kWrongModel;
      }
      case UpdateVerdict::kTooOld:
        view_.Notice(FirmwareTooOld(m));
        return kFirmwareTooOld;
      case UpdateVerdict::kNewer:
        if (request_.allowOlder) break;
        // Older firmware over newer is the user's choice, never --yes's.
        if (request_.assumeYes) {
          view_.Notice(NewerFirmwareKept(m, request_.olderAdvice));
          return kCancelled;
        }
        if (!view_.Confirm(NewerFirmware(m))) return kCancelled;
        break;
      case UpdateVerdict::kUpdatable:
        break;
    }
    // 5. Battery: an unreadable battery is no reason to stop.
    if (model.checkBattery != 0) {
      Status("Checking battery power...");
      int percent = 0;
      if (protocol.VPCheckBattery(&percent) > 0 && percent < kLowestBattery) {
        protocol.VPReadIdentity();
        view_.Notice(BatteriesTooLow());
        return kBatteryLow;
      }
    }
    Advance(2);
    // 7. Save settings.
    r = SaveSettings();
    if (r < 0) return r;
    // What the program knows about the instrument, on disk before its
    // firmware is gone.
    if (!entry_) RecordFailed(BeginJournal());
  }

  // 8. Leave the firmware: a Ctrl-C pressed while the settings were saved is
  // heard now.
  view_.Pump();
  if (!KeepGoing()) return Cancelled();
  if (state_.recordsError != 0) {
    engine_.protocol.VPDisconnect();
    view_.Notice(JournalError(caption, m, engine_.dataFolder, state_.recordsError));
    return kSettingsFileDenied;
  }
  protocol.VPDisconnect();
  SetProgress(6);

  // 9. Start the bootloader. Until its boot request goes out the instrument
  // runs its firmware and the update may still be cancelled (ProgressCallback).
  Status("Starting the firmware loader...");
  r = BSLConnect(&host, port, true, kConnectAttempts);
  if (r == kCancelled) return Cancelled();
  if (r < 0) {
    if (r == kNoBootloader) {
      view_.Notice(NoWorkingLoader(m));
      return kNoBootloader;
    }
    view_.Notice(LoaderUnreachable(caption, m));
    return kBootloaderUnexpected;
  }
  Phase(kPhaseLoaderStarted);

  // 10.-12. Erase, upload, restart.
  Advance(2);
  Status("Erasing firmware memory...");
  r = BSLEraseFlash(&host, kUpdateEraseFirst, kUpdateEraseEnd);
  if (r < 0) return LoaderFailed(r, "Firmware Erase Error");
  Phase(kPhaseErased);

  state_.uploadProgress = 21.0f;
  SetProgress(21);
  Status("Uploading new firmware code...");
  r = BSLSendFirmware(&host);
  if (r < 0) return LoaderFailed(r, "Firmware Upload Error");
  Phase(kPhaseProgrammed);

  Status("Restarting the " + m + ", please wait...");
  r = BSLSendVectors(&host);
  if (r < 0) return LoaderFailed(r, "Firmware Upload Error");
  Phase(kPhaseRestarted);

  // 13. Let the new firmware start. The model record is still zero when the
  // instrument was found in its bootloader; the image then names the model
  // (recovery made sure it is the instrument's), and its restart takes as
  // long: reconnecting at once would spend the retries on a booting instrument.
  SetProgress(92);
  view_.Pump();
  BSLDisconnect(&host);
  EnginePause(engine_.context, model.modelIndex != kModelUnknown
                                   ? model.restartDelayMs
                                   : InstrumentModelAt(host.modelIndex).restartDelayMs);

  // 14. Reconnect to the new firmware.
  for (int attempt = 0; attempt < kReconnects; ++attempt) {
    r = protocol.VPConnect(port, kConnectBaudCode, kConnectAttempts, &model);
    if (r > 0) break;
    HostWait(engine_.context.clock,
             kReconnectPauseMs);  // time lost to a failed attempt: no pause of the sequence's own
  }
  if (r < 0) return LoaderFailed(r, "Connection Error");
  // Another instrument plugged in during the restart, or firmware built for
  // other hardware: it must not get this one's settings, nor lose its data.
  if (model.modelIndex != host.modelIndex) {
    Phase(kPhaseAnotherAnswered);
    view_.Notice(AnotherAfterRestart(caption, m, model.modelName, request_.portText));
    return kWrongModel;
  }
  // Another of the model: the firmware just written answers with no serial
  // number or the one saved; anything else is another instrument.
  const std::string serialAfter = protocol.VPReadSerialNumber();
  const std::string savedSerial = entry_ ? entry_->serial : "";
  if (model.version != state_.imageVersion ||
      (!serialAfter.empty() && serialAfter != savedSerial)) {
    Phase(kPhaseAnotherAnswered);
    const std::string found =
        model.version != state_.imageVersion
            ? "it runs " + VersionText(model.version) + ", not the " +
                  VersionText(state_.imageVersion) + " just loaded"
            : "its serial number is " + ShownText(serialAfter) +
                  (savedSerial.empty() ? ", yours had none"
                                       : ", yours is " + ShownText(savedSerial));
    view_.Notice(AnotherInstrumentAnswered(caption, m, found, request_.portText));
    return kAnotherInstrument;
  }
  if (entry_) entry_->versionAfter = model.version;
  Phase("reconnected");

  // 15. Has the new firmware check itself.
  Advance(2);
  Status("Checking new firmware...");
  r = protocol.VPCheckFirmware(model.postInit);
  if (r < 0) {
    view_.Notice(FirmwareCorrupt(m));
    return r;
  }
  Phase("firmware checked");

  // 16.-18. Settings back, clock, old data.
  Advance(2);
  Status("Restoring settings...");
  // An instrument that stopped answering during the restore (its power or its
  // line lost) is not talked to again: one message says so. Where the update
  // still owes it the erase of its data, the run ends with that code.
  const int restored = RestoreSettings();
  const bool gone = restored == kNoAnswer || restored == kNotListening;
  if (gone && model.eraseData != 0 && !request_.dontEraseData) return restored;
  if (!gone && model.setClock != 0) protocol.VPSetTime();
  Advance(2);
  r = EraseStoredData();
  if (r < 0) return r;

  protocol.VPDisconnect();
  return 1;
}

// Step 7: 1 when the update may go on (saved, recovered from the journal, or
// left unsaved as the user chose), else the code after its message.
int Updater::SaveSettings() {
  const std::string& caption = state_.caption;
  const std::string& m = state_.targetModelName;
  Voro_protocol& protocol = engine_.protocol;
  if (state_.model.saveSettings == 0) return 1;
  Status("Saving settings for this " + m + "...");
  // Another instrument's settings in this file are not lost to this save.
  if (KeepEarlierSettings(engine_.context.disk, engine_.dataFolder, state_.settingsFileName) < 0) {
    engine_.log.Write(VoroLog::kErrors, "VoroBSL Host", "Could not keep %s in history",
                      state_.settingsFileName.c_str());
  }
  int r = protocol.VPSaveInfo(state_.settingsFileName.c_str());
  // Settings the instrument would not give are never dropped without a word.
  if (r == kPartlyDone) {
    const std::string names = protocol.SettingNames(protocol.refusedMask);
    engine_.log.Write(VoroLog::kErrors, "VoroBSL Host", "The instrument would not give: %s",
                      names.c_str());
    if (!request_.allowPartialSettings) {
      if (request_.assumeYes) {
        view_.Notice(SettingsNotGiven(caption, m, names, request_.partialSettingsAdvice));
        return kPartlyDone;
      }
      if (!view_.Confirm(GoOnWithoutSettings(caption, m, names))) return kCancelled;
    }
    r = 1;
  }
  if (r >= 0) {
    ownFile_ = state_.settingsFileName;
    ResumeOwnRestore();
    // Without an identity of its own it may be an instrument whose update
    // was cut off after its restart, now on factory settings; a settings file
    // the user named is given back to any instrument it belongs to.
    if (!entry_ && (InstrumentSerial().empty() || !request_.settingsFile.empty())) {
      const int chosen = ChooseRecovery(state_.model.modelIndex);
      if (chosen != 0) return chosen;
    }
    return 1;
  }
  // Read but not written: a repair must not go on, the settings would be lost.
  if (protocol.haveSettings != 0) {
    view_.Notice(SettingsNotWritten(caption, m, state_.settingsFileName, r));
    return kSettingsFileDenied;
  }
  // Factory settings on new firmware, while an update of this model is
  // unfinished: most likely that instrument, cut off after its restart.
  if (r == kEmptyName) {
    const int chosen = ChooseRecovery(state_.model.modelIndex);
    if (chosen != 0) return chosen;
  }
  if (!request_.repMode) {
    view_.Notice(SettingsNotRetrieved(caption, m));
    return r;
  }
  if (!view_.Confirm(SettingsRetrieveError(caption, m))) {
    return kCancelled;
  }
  state_.settingsNotSaved = true;
  return 1;
}

int Updater::RestoreSettings() {
  const std::string& caption = state_.caption;
  const std::string& m = state_.targetModelName;
  Voro_protocol& protocol = engine_.protocol;
  const bool newSerialGiven = request_.replaceSerial && !request_.newSerial.empty();
  // Settings that could not be saved: only a new serial number goes in.
  if (state_.settingsNotSaved && newSerialGiven) {
    state_.settingsNotSaved = false;
    protocol.KeepOnlySerialNumber();
  }
  if (state_.model.saveSettings == 0 || state_.settingsNotSaved) return 1;

  const int r = protocol.VPRestoreInfo(state_.settingsFileName.c_str(),
                                       newSerialGiven ? request_.newSerial.c_str() : nullptr);
  if (r >= 0) {
    VerifySettings();
    return 1;
  }
  state_.settingsIncomplete = true;
  state_.settingsError = r;
  // Which settings are missing, and what the instrument holds instead: read
  // back, as after a restore that went through (nothing to read without a file).
  if (protocol.haveSettings != 0) protocol.VPVerifyInfo(&state_.settingDifferences);
  view_.Notice(RestoreFailed(caption, m, r, state_.settingDifferences));
  return r;
}

// A restore counts once the instrument is seen to hold what was written.
void Updater::VerifySettings() {
  std::vector<SettingDifference>& differences = state_.settingDifferences;
  const int r = engine_.protocol.VPVerifyInfo(&differences);
  state_.settingsReadBack = r > 0 || r == kPartlyDone;
  if (r > 0 || r == kUnsupportedKind) return;
  state_.settingsIncomplete = true;
  state_.settingsError = r < 0 ? r : kPartlyDone;
  view_.Notice(SettingsNotHeld(state_.caption, state_.targetModelName, differences, r));
}

int Updater::EraseStoredData() {
  if (state_.model.eraseData == 0 || request_.dontEraseData) return 1;
  const std::string& caption = state_.caption;
  const std::string& m = state_.targetModelName;
  Status("Erasing old data...");
  const int r = engine_.protocol.VPEraseData();
  if (r < 0) view_.Notice(DataEraseFailed(caption, m, r));
  return r;
}

}  // namespace vorobsl
