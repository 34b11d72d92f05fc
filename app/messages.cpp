#include "app/messages.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/result_codes.h"
#include "model/instrument_model.h"

namespace vorobsl {

std::string WindowCaption() {
  return std::string(InstrumentModelAt(kModelTz3k).name) + " Firmware Updater";
}

Message EraseWarning(const std::string& caption, const std::string& model) {
  return {"Data Erase Warning",
          "WARNING: The " + caption + " will erase all measurment data\n stored in your " + model +
              ".\n\n Please download any data you want to save before continuing.",
          NoticeKind::kWarning};
}

Message ConstructionError(const std::string& caption, int error) {
  const std::string restart = "Please restart this application and try again.";
  std::string text;
  if (error == kOutOfMemory) {
    text = "The " + caption + " ran out of memory while allocating internal buffers.\n\n" + restart;
  } else if (error == kImageCorrupt) {
    text = "The internal firware file for this " + caption + " is corrupt.\n\n" + restart;
  } else {
    text = "The " + caption + " got an unexpected error starting up.\n" +
           "[Error: " + std::to_string(error) + "]\n\n" + restart;
  }
  return {"Application Launch Error", text, NoticeKind::kError};
}

Message FileError(const std::string& caption, int r, const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  std::string text;
  if (r == kNotTiText) {
    text = "The file \"" + name + "\" is not a valid firmware file.\n" +
           "Please choose a new firmware file to open.";
  } else if (r == kOutOfMemory) {
    text = "The " + caption + " ran out of memory opening \"" + name + "\".\n" +
           "Please restart this application and try again.";
  } else {
    text = "The " + caption + " could not opening \"" + name + "\".\n" +
           "Please try again.\nError " + std::to_string(r);
  }
  return {"File Error", text, NoticeKind::kError};
}

Message DontQuit(const std::string& caption, const std::string& model) {
  return {"Don't Quit Now!",
          "The " + caption + " is updating your " + model +
              "!\nThis process should NOT be interrupted.\n\n" + "Your " + model +
              " may be unusable or have missing settings\n" +
              "until you complete the firmware update process.\n\n" +
              "Click OK to continue updating your" + " " + model + ".\n",
          NoticeKind::kWarning};
}

std::string VersionText(uint32_t version) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%02u", version / 100, version % 100);
  return text;
}

std::string LeftAloneStatus(LeftAlone why, const InstrumentModel& found) {
  const std::string model = found.modelName;
  if (why == LeftAlone::kUpToDate) {
    return "Up to date: this " + model + " runs firmware " + VersionText(found.version) +
           " already; nothing was changed.";
  }
  return "Left alone: a " + model + " is not among the models to update; nothing was changed.";
}

std::string SystemErrorText(int negatedError) {
  return std::generic_category().message(-negatedError);
}

Message JournalError(const std::string& caption, const std::string& model,
                     const std::string& folder, int r) {
  return {"Data Folder Error",
          "The " + caption + " could not record the update of your " + model +
              " in its data folder\n\"" + folder + "\": " + SystemErrorText(r) +
              ".\n\nNothing was changed in your " + model + ".",
          NoticeKind::kError};
}

Message RecordsIncomplete(const std::string& caption, const std::string& model,
                          const std::string& folder, int r) {
  return {"Data Folder Error",
          "The " + caption + " updated your " + model +
              ", but could not record it in its data folder\n\"" + folder +
              "\": " + SystemErrorText(r) + ".\n\nIts journal entry may still show the update " +
              "unfinished, and its settings file may be left there. Please make the folder " +
              "writable and check the settings of your " + model + ".",
          NoticeKind::kError};
}

Message FolderNotFirmware(const std::string& path) {
  return {"File Error",
          "\"" + path + "\" is a folder, not a firmware file.\n" +
              "Please choose a firmware file to open.",
          NoticeKind::kError};
}

Message ConnectionError(const std::string& caption, const std::string& model,
                        const std::string& portText, int r, uint32_t version) {
  const std::string unable = "The " + caption + " is unable to connect to your " + model +
                             "\n on Comm Port \"" + portText +
                             "\".\n\nPlease check your serial cable and Comm Port choice.";
  std::string text;
  if (r == kPortInUse) {
    text = "Comm Port \"" + portText + "\" is already in use by another application.\n" +
           "Please choose a new Comm Port to use or quit the application using this port.";
  } else if (r == kPortNotFound) {
    text = "Comm Port \"" + portText + "\" isn't available.\nPlease choose a new Comm Port to use.";
  } else if (r == kPortNoPermission) {
    // Linux keeps serial ports for the dialout group; say how to get in.
    text = "Comm Port \"" + portText +
           "\" can't be opened: you don't have permission to use it.\n" +
           "Please ask your administrator to add you to the dialout group " +
           "(sudo adduser $USER dialout), then log in again.";
  } else if (r == kNotSerialPort) {
    text = "Comm Port \"" + portText + "\" is not a usable serial port.\n" +
           "Please choose a new Comm Port to use.";
  } else if (r == kNotListening) {
    text = unable;
  } else if (r == kFirmwareTooOld && version != 0) {
    text = "The " + caption + " does not support your " + model + "\n running version " +
           std::to_string(version) + ".";
  } else if (r == kFirmwareTooOld) {
    text =
        unable + "\n\nPlease verify your" + " " + model + " has a supported version of firmware.";
  } else {
    text = unable + "\nError " + std::to_string(r);
  }
  return {"Connection Error", text, NoticeKind::kError};
}

}  // namespace vorobsl
