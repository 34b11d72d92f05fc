/*
 * Builds every message the updater shows the user. Each function joins the caller's caption, model
 * name, port or file into a fixed wording and returns a fresh Message with a title and a kind.
 * Result codes from host/result_codes.h choose among wordings in if-chains, and a code that
 * matches none falls to a generic text quoting the number. The local Error helper fixes the kind
 * to error, so only messages built with explicit braces are warnings, information or questions. No
 * state is kept between calls.
 */
#include "app/messages.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/result_codes.h"
#include "model/instrument_model.h"

namespace vorobsl {

std::string WindowCaption() {
  // Depends only on the kModelTz3k entry's name, so the caption never changes with the instrument
  // found or the file loaded.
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
  // kOutOfMemory and kImageCorrupt get their own wording; any other code gets the generic start-up
  // text with its number, e.g. "[Error: -5]".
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
  // filename() drops the folders: "/data/fw.txt" gives "fw.txt"; a path ending in a separator
  // gives an empty name between the quotes.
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
  // Warning kind: the user is told to let the update go on, not asked a question.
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
  // Major is version/100 and the remainder is printed as two digits: 204 gives "2.04", 5 gives
  // "0.05", 1234 gives "12.34"; 16 bytes hold the longest uint32 result.
  std::snprintf(text, sizeof text, "%u.%02u", version / 100, version % 100);
  return text;
}

std::string LeftAloneStatus(LeftAlone why, const InstrumentModel& found) {
  const std::string model = found.modelName;
  // Only kUpToDate names the found version; any other reason gets the "Left alone" wording.
  if (why == LeftAlone::kUpToDate) {
    return "Up to date: this " + model + " runs firmware " + VersionText(found.version) +
           " already; nothing was changed.";
  }
  return "Left alone: a " + model + " is not among the models to update; nothing was changed.";
}

std::string SystemErrorText(int negatedError) {
  // r arrives negated, so it is negated back for the category: -ENOENT gives "No such file or
  // directory".
  return std::generic_category().message(-negatedError);
}

Message JournalError(const std::string& caption, const std::string& model,
                     const std::string& folder, int r) {
  // r goes through SystemErrorText, so callers must pass a negated system error number, not a
  // result code.
  return {"Data Folder Error",
          "The " + caption + " could not record the update of your " + model +
              " in its data folder\n\"" + folder + "\": " + SystemErrorText(r) +
              ".\n\nNothing was changed in your " + model + ".",
          NoticeKind::kError};
}

Message RecordsIncomplete(const std::string& caption, const std::string& model,
                          const std::string& folder, int r) {
  // Sent after the instrument was already updated, so unlike JournalError it does not say nothing
  // was changed.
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
  // Built first because kNotListening, kFirmwareTooOld with no version and the fallback all reuse
  // it.
  const std::string unable = "The " + caption + " is unable to connect to your " + model +
                             "\n on Comm Port \"" + portText +
                             "\".\n\nPlease check your serial cable and Comm Port choice.";
  std::string text;
  // Port-opening failures come first, each with its own advice and without the cable text.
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
  } else if (r == kOutOfMemory) {
    // Out of memory, or of the files a process (or the system) may hold open.
    text = "Comm Port \"" + portText + "\" can't be opened: this computer has run out of " +
           "memory or of open files.\nPlease close other programs, then try again.";
  } else if (r == kNotSerialPort) {
    text = "Comm Port \"" + portText + "\" is not a usable serial port.\n" +
           "Please choose a new Comm Port to use.";
  } else if (r == kServerKeepsItsLine) {
    text = "Comm Port \"" + portText + "\" is a serial device server that keeps its own line " +
           "settings: it would not set 9600 baud, 8 data bits, no parity, 1 stop bit.\n" +
           "Please set its port to 9600 8N1 in its configuration, or let clients set it.";
  } else if (r == kNotListening) {
    text = unable;
  } else if (r == kFirmwareTooOld && version != 0) {
    text = "The " + caption + " does not support your " + model + "\n running version " +
           std::to_string(version) + ".";
  } else if (r == kFirmwareTooOld) {
    text =
        unable + "\n\nPlease verify your" + " " + model + " has a supported version of firmware.";
  } else {
    // Any unlisted code gets the unable text followed by its number.
    text = unable + "\nError " + std::to_string(r);
  }
  return {"Connection Error", text, NoticeKind::kError};
}

namespace {

// Fixes the kind to error for the update's messages that are plain failures.
Message Error(const std::string& title, const std::string& text) {
  return {title, text, NoticeKind::kError};
}

// Gives the code as signed decimal text for the "[Error N]" suffixes.
std::string Code(int r) {
  return std::to_string(r);
}

}  // namespace

Message UpdateCancelled(const std::string& model) {
  // Information kind: the update stopped before the firmware was touched, so this is not reported
  // as an error.
  return {"Update Cancelled",
          "The update of your " + model +
              " was cancelled before its firmware was touched.\nNothing was changed.",
          NoticeKind::kInformation};
}

Message WrongDevice(const std::string& caption, const std::string& model,
                    const std::string& found) {
  // found is the model the instrument reported; it is named twice, as found and as the one this
  // updater cannot update.
  return Error("Wrong Device", "The " + caption + " expected to find a " + model +
                                   ";\nhowever, it found a " + found +
                                   ".\n\nThis updater can not update a " + found + ".");
}

Message FirmwareTooOld(const std::string& model) {
  return Error("Firmware Too Old", "The firmware in the connected " + model +
                                       "\nis too old.\n\nThis updater can not update this device.");
}

Message NewerFirmware(const std::string& model) {
  // Question kind: the front end asks whether to load the older firmware; NewerFirmwareKept is the
  // error used when nothing can be asked.
  return {"Newer Firmware",
          "The firmware in your " + model + "\nis newer than the version in this updater.\n\n" +
              "Are you sure you want to load older firmware.",
          NoticeKind::kQuestion};
}

Message NewerFirmwareKept(const std::string& model, const std::string& advice) {
  // advice is appended after a blank line only when non-empty, so an empty advice leaves the text
  // ending at "It was left as it is.".
  return Error("Newer Firmware", "The firmware in your " + model +
                                     "\nis newer than the version in this updater.\n\n" +
                                     "It was left as it is." +
                                     (advice.empty() ? "" : "\n\n" + advice));
}

Message BatteriesTooLow() {
  return Error("Batteries Too Low",
               std::string("The battery power is too low!\n\n") +
                   "Please replace the batteries before running this updater.");
}

Message SettingsNotWritten(const std::string& caption, const std::string& model,
                           const std::string& file, int r) {
  // r is a negated system error, put into words by SystemErrorText, and file is quoted whole,
  // folders included.
  return Error("Settings Error", "The " + caption + " read the settings of your " + model +
                                     " but could not save them to\n\"" + file +
                                     "\": " + SystemErrorText(r) +
                                     ".\n\nNothing was changed in your " + model + ".");
}

Message SettingsNotRetrieved(const std::string& caption, const std::string& model) {
  // Error kind with no choice; SettingsRetrieveError is the question form whose CANCEL retries the
  // retrieval.
  return Error("Settings Error", "This " + caption + " could not retrieve the settings from your " +
                                     model + ".\nPlease try again or contact Halvern for help.");
}

Message SettingsRetrieveError(const std::string& caption, const std::string& model) {
  // Question kind: OK goes on loading the firmware without the settings, CANCEL tries to retrieve
  // them again.
  return {"Settings Retrieve Error",
          "The " + caption + " could not retrieve the settings from your " + model +
              ".\nThis can happen when an intrument is new or doesn't have " +
              "a serial number set yet.\n\nClick OK to continue loading new " + "firmware." +
              "\nClick CANCEL to try retrieving the settings again.",
          NoticeKind::kQuestion};
}

Message SettingsNotGiven(const std::string& caption, const std::string& model,
                         const std::string& names, const std::string& advice) {
  // advice, when given, sits between the stop notice and the closing help line, each after a blank
  // line.
  return Error("Settings Error",
               "This " + caption + " could not retrieve these settings from your " + model + ": " +
                   names + ".\nThe update stopped before anything was changed." +
                   (advice.empty() ? "" : "\n\n" + advice) +
                   "\n\nPlease try again or contact Halvern for help.");
}

Message GoOnWithoutSettings(const std::string& caption, const std::string& model,
                            const std::string& names) {
  // Question kind: OK loads the firmware and the named settings take the new firmware's defaults;
  // CANCEL stops with nothing changed.
  return {"Settings Error",
          "The " + caption + " could not retrieve these settings from your " + model + ": " +
              names + ".\n\nClick OK to load the new firmware without them: they take the " +
              "new firmware's defaults.\nClick CANCEL to stop; nothing was changed.",
          NoticeKind::kQuestion};
}

Message NoWorkingLoader(const std::string& model) {
  return Error("Firmware Loader Error", "This " + model +
                                            " does not have a working firmware loader.\n\n" +
                                            "Please contact Halvern for help.");
}

Message LoaderUnreachable(const std::string& caption, const std::string& model) {
  return Error("Firmware Loader Error",
               "The " + caption + " is unable to connect to the firmware loader in your " + model +
                   ".\n\nPlease try again.");
}

Message LoaderError(const std::string& caption, const std::string& model, int r,
                    const std::string& title) {
  // The caller picks the title; the text always ends with the step's code, e.g. "[Error -7]".
  return Error(title, "The " + caption + " encountered an error working with your " + model +
                          ".\n\nPlease try again.\n\n[Error " + Code(r) + "]");
}

Message AnotherAfterRestart(const std::string& caption, const std::string& model,
                            const std::string& found, const std::string& portText) {
  // Both found and portText are quoted, and the text says the settings are kept for the next run.
  return Error("Wrong Device",
               "The " + caption + " loaded new firmware into your " + model +
                   ",\nbut after its restart a " + found + " answers on Comm Port \"" + portText +
                   "\".\n\nThe settings of your " + model +
                   " were not restored: they are kept for the next run.\nPlease connect your " +
                   model + " and start the update again.");
}

Message AnotherInstrumentAnswered(const std::string& caption, const std::string& model,
                                  const std::string& found, const std::string& portText) {
  // found says how the answering instrument differs and follows the port after a colon.
  return Error("Another Instrument",
               "The " + caption + " loaded new firmware into your " + model +
                   ",\nbut after its restart another instrument answered on Comm Port \"" +
                   portText + "\": " + found + ".\n\nThe settings of your " + model +
                   " were not restored to it: they are kept for the next run.\nPlease connect " +
                   "your " + model + " and start the update again.");
}

Message FirmwareCorrupt(const std::string& model) {
  return Error("Firmware Error", "The new firmware for your " + model +
                                     " is corrupt!\n\nPlease try again or contact Halvern.");
}

Message RestoreFailed(const std::string& caption, const std::string& model, int r,
                      const std::vector<SettingDifference>& differences) {
  std::string text;
  // Not-found gets no code; denied and bad-handle share a wording that quotes the code;
  // kPartlyDone asks the user to check; any other code gets the generic retry text with its
  // number.
  if (r == kSettingsFileNotFound) {
    text = "The " + caption + " couldn't find the settings file for your " + model +
           ".\n\nPlease try again or contact Halvern for help.";
  } else if (r == kSettingsFileDenied || r == kSettingsFileBadHandle) {
    text = "The " + caption + " failed to read the settings file for your " + model +
           ".\n\nPlease try again or contact Halvern for help." + "\n\nError: " + Code(r);
  } else if (r == kPartlyDone) {
    text = "The " + caption + " failed to restore some of the settings for your " + model +
           ".\n\nPlease check the settings after this updater is finished.";
  } else {
    text = "The " + caption + " failed to restore the settings for your " + model +
           ".\n\nPlease try again.\n\n[Error " + Code(r) + "]";
  }
  // Whatever the code, each unrestored setting follows on its own indented line after the
  // kept-file note.
  if (!differences.empty()) {
    text += "\n\nNot restored (the settings file is kept):";
    for (const SettingDifference& d : differences)
      text += "\n  " + SettingDifferenceText(d);
  }
  return Error("Settings Error", text);
}

Message SettingsNotHeld(const std::string& caption, const std::string& model,
                        const std::vector<SettingDifference>& differences, int r) {
  std::string list;
  for (const SettingDifference& d : differences)
    list += "\n  " + SettingDifferenceText(d);
  // With no differences to list, the code stands in the list so the text does not end at the
  // colon: r -3 gives "\n  [Error -3]".
  if (list.empty()) list = "\n  [Error " + Code(r) + "]";
  return Error("Settings Not Restored",
               "The " + caption + " restored the settings of your " + model +
                   ", but reading them back shows that it does not hold all of them:" + list +
                   "\n\nThe settings file is kept. Please check these settings.");
}

Message DataEraseFailed(const std::string& caption, const std::string& model, int r) {
  // kDataFlashFail blames the storage chip and gives no retry advice or code; any other code asks
  // for a retry and quotes it.
  if (r == kDataFlashFail) {
    return Error("Data Erase Error",
                 "The " + caption + " was unable to erase the data in your " + model + " " +
                     "because the data storage chip is reporting errors.\n\nPlease contact "
                     "Halvern for help.");
  }
  return Error("Data Erase Error", "The " + caption + " was unable to erase the data in your " +
                                       model + ".\nPlease try again.\n[Error: " + Code(r) + "]");
}

Message ProgramFault(const std::string& port, const std::string& what) {
  // port is quoted as given, not as the port list's text, because this names which of several
  // parallel updates stopped.
  return Error("Program Error",
               "The update on " + port + " stopped on a fault of this program (" + what +
                   ").\nThe updates on other ports go on. Run this port's update again: " +
                   "an instrument left in its firmware loader is finished from the journal.");
}

}  // namespace vorobsl
