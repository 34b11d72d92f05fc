// The update sequence: one instrument from its running firmware to the
// firmware the bootloader host holds, keeping its settings.
#include <string>

#include "app/updater.h"
#include "bootloader/bsl_operations.h"
#include "bootloader/voro_bsl_host.h"
#include "host/result_codes.h"
#include "host/wait.h"
#include "protocol/instrument/voro_protocol.h"

namespace vorobsl {

namespace {

constexpr uint32_t kFirstFlash = 0x1000;
constexpr uint32_t kFlashEnd = 0xF9FF;
constexpr int kReconnects = 3;
constexpr uint32_t kReconnectPauseMs = 1000;
constexpr int kLowestBattery = 10;
// The serial-number bit of both the logger settings mask and the
// instrument information flags.
constexpr uint32_t kSerialNumberBit = 0x2;

std::string Code(int r) {
  return std::to_string(r);
}

}  // namespace

std::string ConnectionErrorText(const std::string& caption, const std::string& model,
                                const std::string& portText, int r, uint32_t version) {
  const std::string unable = "The " + caption + " is unable to connect to your " + model +
                             "\n on Comm Port \"" + portText +
                             "\".\n\nPlease check your serial cable and Comm Port choice.";
  if (r == kPortInUse) {
    return "Comm Port \"" + portText + "\" is already in use by another application.\n" +
           "Please choose a new Comm Port to use or quit the application using this port.";
  }
  if (r == kPortNotFound) {
    return "Comm Port \"" + portText + "\" isn't available.\nPlease choose a new Comm Port to use.";
  }
  if (r == kPortNoPermission) {
    // Linux keeps serial ports for the dialout group; say how to get in.
    return "Comm Port \"" + portText +
           "\" can't be opened: you don't have permission to use it.\n" +
           "Please ask your administrator to add you to the dialout group " +
           "(sudo adduser $USER dialout), then log in again.";
  }
  if (r == kNotListening) return unable;
  if (r == kFirmwareTooOld && version != 0) {
    return "The " + caption + " does not support your " + model + "\n running version " +
           std::to_string(version) + ".";
  }
  if (r == kFirmwareTooOld) {
    return unable + "\n\nPlease verify your" + " " + model +
           " has a supported version of firmware.";
  }
  return unable + "\nError " + Code(r);
}

void Updater::Status(const std::string& text) {
  view_->ShowStatus(text);
}

void Updater::SetProgress(int position) {
  progress = position;
  view_->SetProgress(position);
}

void Updater::Error(const std::string& text, const std::string& title) {
  view_->Notice(text, title, NoticeKind::kError);
}

int Updater::ConnectFailed(int r) {
  Error(ConnectionErrorText(caption, targetModelName, portText, r, model.version),
        "Connection Error");
  return kNotListening;
}

int Updater::LoaderFailed(int r, const std::string& title) {
  Error("The " + caption + " encountered an error working with your " + targetModelName +
            ".\n\nPlease try again.\n\n[Error " + Code(r) + "]",
        title);
  return r;
}

int Updater::RunUpdate() {
  const std::string& m = targetModelName;

  // 1. Connect. The bootloader answering instead means an earlier update was
  // interrupted: go straight to loading the firmware.
  int r = protocol_->VPConnect(commPortName.c_str(), kConnectBaudCode, kConnectAttempts, &model);
  if (r < 0 && r != kBootloaderActive && r != kBootloaderWaiting) return ConnectFailed(r);
  const bool inBootloader = r == kBootloaderActive || r == kBootloaderWaiting;
  Advance(2);

  if (!inBootloader) {
    // 3. Model check.
    if (model.modelIndex != host_->modelIndex) {
      const std::string found = model.modelName;
      Error("The " + caption + " expected to find a " + m + ";\nhowever, it found a " + found +
                ".\n\nThis updater can not update a " + found + ".",
            "Wrong Device");
      return kWrongModel;
    }
    // 4. Version checks.
    if (model.supported == 0) {
      Error("The firmware in the connected " + m +
                "\nis too old.\n\nThis updater can not update this device.",
            "Firmware Too Old");
      return kFirmwareTooOld;
    }
    if (model.version > imageVersion &&
        !view_->Confirm("The firmware in your " + m +
                            "\nis newer than the version in this updater.\n\n" +
                            "Are you sure you want to load older firmware.",
                        "Newer Firmware")) {
      return kCancelled;
    }
    // 5. Battery: an unreadable battery is no reason to stop.
    if (model.checkBattery != 0) {
      Status("Checking battery power...");
      int percent = 0;
      if (protocol_->VPCheckBattery(&percent) > 0 && percent < kLowestBattery) {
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
      r = protocol_->VPSaveInfo(settingsFileName.c_str());
      if (r < 0) {
        if (!repMode) {
          Error("This " + caption + " could not retrieve the settings from your " + m +
                    ".\nPlease try again or contact Halvern for help.",
                "Settings Error");
          return r;
        }
        if (!view_->Confirm("The " + caption + " could not retrieve the settings from your " + m +
                                ".\nThis can happen when an intrument is new or doesn't have " +
                                "a serial number set yet.\n\nClick OK to continue loading new " +
                                "firmware." +
                                "\nClick CANCEL to try retrieving the settings again.",
                            "Settings Retrieve Error")) {
          return kCancelled;
        }
        settingsNotSaved = true;
      }
    }
  }

  // 8. Leave the firmware.
  protocol_->VPDisconnect();
  SetProgress(6);

  // 9. Start the bootloader.
  Status("Starting the firmware loader...");
  r = BSLConnect(host_, commPortName.c_str(), true, kConnectAttempts);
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
  r = BSLEraseFlash(host_, kFirstFlash, kFlashEnd);
  if (r < 0) return LoaderFailed(r, "Firmware Erase Error");

  uploadProgress = 21.0f;
  SetProgress(21);
  Status("Uploading new firmware code...");
  r = BSLSendFirmware(host_);
  if (r < 0) return LoaderFailed(r, "Firmware Upload Error");

  Status("Restarting the " + m + ", please wait...");
  r = BSLSendVectors(host_);
  if (r < 0) return LoaderFailed(r, "Firmware Upload Error");

  // 13. Let the new firmware start. The model record is still zero when the
  // instrument was found in its bootloader: no delay is known then.
  SetProgress(92);
  view_->Pump();
  BSLDisconnect(host_);
  HostWait(model.restartDelayMs);

  // 14. Reconnect to the new firmware.
  for (int attempt = 0; attempt < kReconnects; ++attempt) {
    r = protocol_->VPConnect(commPortName.c_str(), kConnectBaudCode, kConnectAttempts, &model);
    if (r > 0) break;
    HostWait(kReconnectPauseMs);
  }
  if (r < 0) return LoaderFailed(r, "Connection Error");

  // 15. Has the new firmware check itself.
  Advance(2);
  Status("Checking new firmware...");
  r = protocol_->VPCheckFirmware(model.postInit);
  if (r < 0) {
    Error("The new firmware for your " + m + " is corrupt!\n\nPlease try again or contact Halvern.",
          "Firmware Error");
    return r;
  }

  // 16.-18. Settings back, clock, old data.
  Advance(2);
  Status("Restoring settings...");
  RestoreSettings();
  if (model.setClock != 0) protocol_->VPSetTime();
  Advance(2);
  r = EraseStoredData();
  if (r < 0) return r;

  protocol_->VPDisconnect();
  return 1;
}

void Updater::RestoreSettings() {
  const std::string& m = targetModelName;
  const bool newSerialGiven = replaceSerial && !newSerial.empty();
  // Settings that could not be saved: only a new serial number goes in.
  if (settingsNotSaved && newSerialGiven) {
    settingsNotSaved = false;
    protocol_->haveSettings = 1;
    protocol_->settings.validMask = kSerialNumberBit;
    protocol_->info.flags = kSerialNumberBit;
  }
  if (model.saveSettings == 0 || settingsNotSaved) return;

  const int r = protocol_->VPRestoreInfo(settingsFileName.c_str(),
                                         newSerialGiven ? newSerial.c_str() : nullptr);
  if (r >= 0) return;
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
  if (model.eraseData == 0 || dontEraseData) return 1;
  const std::string& m = targetModelName;
  Status("Erasing old data...");
  const int r = protocol_->VPEraseData();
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
