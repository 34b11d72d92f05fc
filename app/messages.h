// Messages every front end shows: start-up, firmware files and a failed
// connection. caption is the window's ("Tz3k Firmware Updater").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/message.h"
#include "app/update_checks.h"
#include "model/instrument_model.h"
#include "protocol/instrument/setting_difference.h"

namespace vorobsl {

// The window's caption: the model of the image the program was built with,
// kept when a firmware file for another model is opened.
std::string WindowCaption();

// "Data Erase Warning": an update erases the data stored in the instrument.
Message EraseWarning(const std::string& caption, const std::string& model);
// "Application Launch Error": the bootloader host could not be built
// (kOutOfMemory, kImageCorrupt, other).
Message ConstructionError(const std::string& caption, int error);
// "File Error": loading the firmware file at path failed with r; the text
// names the file without its folder.
Message FileError(const std::string& caption, int r, const std::string& path);
// "Don't Quit Now!": the user asked to quit while an update must go on.
Message DontQuit(const std::string& caption, const std::string& model);

// "2.04" for a version kept as major*100 + minor*10 + revision (204).
std::string VersionText(uint32_t version);

// The status line of a run that left the instrument found as it was, and why.
std::string LeftAloneStatus(LeftAlone why, const InstrumentModel& found);

// The system's words for a negated system error number (-ENOENT ...).
std::string SystemErrorText(int negatedError);

// "Data Folder Error": the update of model could not be recorded in folder
// (r: the negated system error) before the instrument was touched.
Message JournalError(const std::string& caption, const std::string& model,
                     const std::string& folder, int r);
// "Data Folder Error": the instrument was updated, but what the data folder
// keeps of the update could not all be written.
Message RecordsIncomplete(const std::string& caption, const std::string& model,
                          const std::string& folder, int r);

// "File Error": path names a folder, where a firmware file was expected.
Message FolderNotFirmware(const std::string& path);

// "Connection Error": the first connection failed with r (from VPConnect);
// version is the firmware version found, 0 when none.
Message ConnectionError(const std::string& caption, const std::string& model,
                        const std::string& portText, int r, uint32_t version);

// The update's own messages, in the order it may show them. caption is the
// window's, model the image's model name, r the failing step's code.
Message UpdateCancelled(const std::string& model);
Message WrongDevice(const std::string& caption, const std::string& model, const std::string& found);
Message FirmwareTooOld(const std::string& model);
Message NewerFirmware(const std::string& model);
// An update answering for the user does not load older firmware unless told:
// advice says how, in the front end's words.
Message NewerFirmwareKept(const std::string& model, const std::string& advice);  // a question
Message BatteriesTooLow();
Message SettingsNotWritten(const std::string& caption, const std::string& model,
                           const std::string& file, int r);
Message SettingsNotRetrieved(const std::string& caption, const std::string& model);
Message SettingsRetrieveError(const std::string& caption, const std::string& model);  // a question
// "Settings Error": the instrument would not give the settings named (a
// list, "padc, wake"): the update stops before anything is changed, and
// advice says how to go on without them; or, as a question, whether to.
Message SettingsNotGiven(const std::string& caption, const std::string& model,
                         const std::string& names, const std::string& advice);
Message GoOnWithoutSettings(const std::string& caption, const std::string& model,
                            const std::string& names);  // a question
Message NoWorkingLoader(const std::string& model);
Message LoaderUnreachable(const std::string& caption, const std::string& model);
// "... encountered an error working with your ...", under title.
Message LoaderError(const std::string& caption, const std::string& model, int r,
                    const std::string& title);
Message AnotherAfterRestart(const std::string& caption, const std::string& model,
                            const std::string& found, const std::string& portText);
// "Another Instrument": after the restart an instrument of the model answered
// that is not the one updated: found says how it is told apart.
Message AnotherInstrumentAnswered(const std::string& caption, const std::string& model,
                                  const std::string& found, const std::string& portText);
Message FirmwareCorrupt(const std::string& model);
// differences: what reading the settings back showed of those not restored
// (each listed after the message; none when the file could not be read).
Message RestoreFailed(const std::string& caption, const std::string& model, int r,
                      const std::vector<SettingDifference>& differences);
// What reading the restored settings back showed (r when it could not say).
Message SettingsNotHeld(const std::string& caption, const std::string& model,
                        const std::vector<SettingDifference>& differences, int r);
Message DataEraseFailed(const std::string& caption, const std::string& model, int r);
// "Program Error": one port's update stopped on a fault of the program (what
// it was); the others go on.
Message ProgramFault(const std::string& port, const std::string& what);

}  // namespace vorobsl
