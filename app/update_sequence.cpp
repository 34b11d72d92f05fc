// The update sequence: one instrument from its running firmware to the
// firmware the bootloader host holds, keeping its settings.
#include <optional>
#include <string>

#include "app/engine_session.h"
#include "app/messages.h"
#include "app/preflight.h"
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

std::string Code(int r) {
  return std::to_string(r);
}

}  // namespace

void Updater::Status(const std::string& text) {
  view_.ShowStatus(text);
}

void Updater::SetProgress(int position) {
  state_.progress = position;
  view_.SetProgress(position);
}

void Updater::Error(const std::string& text, const std::string& title) {
  view_.Notice({title, text, NoticeKind::kError});
}

bool Updater::Ask(const std::string& text, const std::string& title) {
  return view_.Confirm({title, text, NoticeKind::kQuestion});
}

int Updater::ConnectFailed(int r) {
  view_.Notice(ConnectionError(state_.caption, state_.targetModelName, request_.portText, r,
                               state_.model.version));
  return kNotListening;
}

int Updater::LoaderFailed(int r, const std::string& title) {
  Error("The " + state_.caption + " encountered an error working with your " +
            state_.targetModelName + ".\n\nPlease try again.\n\n[Error " + Code(r) + "]",
        title);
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

  if (!inBootloader) {
    // 3.-4. Model and version.
    switch (CheckInstrument(model, host.modelIndex, state_.imageVersion)) {
      case UpdateVerdict::kWrongModel: {
        const std::string found = model.modelName;
        Error("The " + caption + " expected to find a " + m + ";\nhowever, it found a " + found +
                  ".\n\nThis updater can not update a " + found + ".",
              "Wrong Device");
        return kWrongModel;
      }
      case UpdateVerdict::kTooOld:
        Error("The firmware in the connected " + m +
                  "\nis too old.\n\nThis updater can not update this device.",
              "Firmware Too Old");
        return kFirmwareTooOld;
      case UpdateVerdict::kNewer:
        if (!Ask("The firmware in your " + m + "\nis newer than the version in this updater.\n\n" +
                     "Are you sure you want to load older firmware.",
                 "Newer Firmware")) {
          return kCancelled;
        }
        break;
      case UpdateVerdict::kUpdatable:
        break;
    }
    // 5. Battery: an unreadable battery is no reason to stop.
    if (model.checkBattery != 0) {
      Status("Checking battery power...");
      int percent = 0;
      if (protocol.VPCheckBattery(&percent) > 0 && percent < kLowestBattery) {
        Error(std::string("The battery power is too low!\n\n") +
                  "Please replace the batteries before running this updater.",
              "Batteries Too Low");
        return kBatteryLow;
      }
    }
    Advance(2);
    // 7. Save settings.
    if (model.saveSettings != 0) {
      Status("Saving settings for this " + m + "...");
      r = protocol.VPSaveInfo(state_.settingsFileName.c_str());
      // Read but not written: a repair must not go on, the settings would be lost.
      if (r < 0 && protocol.haveSettings != 0) {
        Error("The " + caption + " read the settings of your " + m +
                  " but could not save them to\n\"" + state_.settingsFileName +
                  "\": " + SystemErrorText(r) + ".\n\nNothing was changed in your " + m + ".",
              "Settings Error");
        return kSettingsFileDenied;
      }
      if (r < 0) {
        if (!request_.repMode) {
          Error("This " + caption + " could not retrieve the settings from your " + m +
                    ".\nPlease try again or contact Halvern for help.",
                "Settings Error");
          return r;
        }
        if (!Ask("The " + caption + " could not retrieve the settings from your " + m +
                     ".\nThis can happen when an intrument is new or doesn't have " +
                     "a serial number set yet.\n\nClick OK to continue loading new " + "firmware." +
                     "\nClick CANCEL to try retrieving the settings again.",
                 "Settings Retrieve Error")) {
          return kCancelled;
        }
        state_.settingsNotSaved = true;
      }
    }
  }

  // 8. Leave the firmware.
  protocol.VPDisconnect();
  SetProgress(6);

  // 9. Start the bootloader.
  Status("Starting the firmware loader...");
  r = BSLConnect(&host, port, true, kConnectAttempts);
  if (r < 0) {
    if (r == kNoBootloader) {
      Error("This " + m + " does not have a working firmware loader." +
                ".\n\nPlease contact Halvern for help.",
            "Firmware Loader Error");
      return kNoBootloader;
    }
    Error("The " + caption + " is unable to connect to the firmware loader in your " + m +
              ".\n\nPlease try again.",
          "Firmware Loader Error");
    return kBootloaderUnexpected;
  }

  // 10.-12. Erase, upload, restart.
  Advance(2);
  Status("Erasing firmware memory...");
  r = BSLEraseFlash(&host, kUpdateEraseFirst, kUpdateEraseEnd);
  if (r < 0) return LoaderFailed(r, "Firmware Erase Error");

  state_.uploadProgress = 21.0f;
  SetProgress(21);
  Status("Uploading new firmware code...");
  r = BSLSendFirmware(&host);
  if (r < 0) return LoaderFailed(r, "Firmware Upload Error");

  Status("Restarting the " + m + ", please wait...");
  r = BSLSendVectors(&host);
  if (r < 0) return LoaderFailed(r, "Firmware Upload Error");

  // 13. Let the new firmware start. The model record is still zero when the
  // instrument was found in its bootloader: no delay is known then.
  SetProgress(92);
  view_.Pump();
  BSLDisconnect(&host);
  HostWait(model.restartDelayMs);

  // 14. Reconnect to the new firmware.
  for (int attempt = 0; attempt < kReconnects; ++attempt) {
    r = protocol.VPConnect(port, kConnectBaudCode, kConnectAttempts, &model);
    if (r > 0) break;
    HostWait(kReconnectPauseMs);
  }
  if (r < 0) return LoaderFailed(r, "Connection Error");

  // 15. Has the new firmware check itself.
  Advance(2);
  Status("Checking new firmware...");
  r = protocol.VPCheckFirmware(model.postInit);
  if (r < 0) {
    Error("The new firmware for your " + m + " is corrupt!\n\nPlease try again or contact Halvern.",
          "Firmware Error");
    return r;
  }

  // 16.-18. Settings back, clock, old data.
  Advance(2);
  Status("Restoring settings...");
  RestoreSettings();
  if (model.setClock != 0) protocol.VPSetTime();
  Advance(2);
  r = EraseStoredData();
  if (r < 0) return r;

  protocol.VPDisconnect();
  return 1;
}

void Updater::RestoreSettings() {
  const std::string& caption = state_.caption;
  const std::string& m = state_.targetModelName;
  Voro_protocol& protocol = engine_.protocol;
  const bool newSerialGiven = request_.replaceSerial && !request_.newSerial.empty();
  // Settings that could not be saved: only a new serial number goes in.
  if (state_.settingsNotSaved && newSerialGiven) {
    state_.settingsNotSaved = false;
    protocol.KeepOnlySerialNumber();
  }
  if (state_.model.saveSettings == 0 || state_.settingsNotSaved) return;

  const int r = protocol.VPRestoreInfo(state_.settingsFileName.c_str(),
                                       newSerialGiven ? request_.newSerial.c_str() : nullptr);
  if (r >= 0) return;
  state_.settingsIncomplete = true;
  std::string text;
  if (r == kSettingsFileNotFound) {
    text = "The " + caption + " couldn't find the settings file for your " + m +
           ".\n\nPlease try again or contact Halvern for help.";
  } else if (r == kSettingsFileDenied || r == kSettingsFileBadHandle) {
    text = "The " + caption + " failed to read the settings file for your " + m +
           ".\n\nPlease try again or contact Halvern for help." + "\n\nError: " + Code(r);
  } else if (r == kPartlyDone) {
    text = "The " + caption + " failed to restore some of the settings for your " + m +
           ".\n\nPlease check the settings after this updater is finished.";
  } else {
    text = "The " + caption + " failed to restore the settings for your " + m +
           ".\n\nPlease try again.\n\n[Error " + Code(r) + "]";
  }
  Error(text, "Settings Error");
}

int Updater::EraseStoredData() {
  if (state_.model.eraseData == 0 || request_.dontEraseData) return 1;
  const std::string& caption = state_.caption;
  const std::string& m = state_.targetModelName;
  Status("Erasing old data...");
  const int r = engine_.protocol.VPEraseData();
  if (r == kDataFlashFail) {
    Error("The " + caption + " was unable to erase the data in your " + m + " " +
              "because the data storage chip is reporting errors.\n\nPlease contact Halvern for "
              "help.",
          "Data Erase Error");
  } else if (r < 0) {
    Error("The " + caption + " was unable to erase the data in your " + m +
              ".\nPlease try again.\n[Error: " + Code(r) + "]",
          "Data Erase Error");
  }
  return r;
}

}  // namespace vorobsl
