// What a front end asks of an update: set whole before a run, from the
// window's controls and switches or from the command line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "protocol/instrument/instrument_info.h"
#include "protocol/logger/logger_settings.h"
#include "signature/trusted_keys.h"

namespace vorobsl {

struct UpdateRequest {
  std::string commPortName;  // the port to open
  std::string portText;      // how the port is shown in messages
  // How the journal and the settings file name the port, where it is opened
  // by another name (empty: commPortName): the station opens the device a
  // link leads to (link names outgrow the port names the engine holds) and
  // records the link, which names the adapter whichever device it becomes.
  std::string recordedPort;
  bool repMode = false;      // "-rep" or "-factory": a settings failure may be skipped
  bool factoryMode = false;  // "-factory"
  // Write newSerial as the instrument's serial number: for one instrument
  // only, so every run ends with both cleared.
  bool replaceSerial = false;
  std::string newSerial;
  bool dontEraseData = false;
  // Questions are answered OK without being asked (--yes): a choice between
  // instruments is then never guessed.
  bool assumeYes = false;
  // For an instrument found in its bootloader: the unfinished update of this
  // serial number, or the settings in this file, rather than asking.
  std::string recoverSerial;
  std::string settingsFile;
  // How the user names whose settings an instrument gets back, in the front
  // end's own words (the command line's options): said when an update
  // answering for the user will not guess.
  std::string recoveryAdvice;
  // The front end saw the port go and come back since it was last used (the
  // station: a plug taken out): the port may hold another instrument now.
  bool portSeenUnplugged = false;
  // Go on when the instrument will not give some of its settings (they are
  // named, and take the new firmware's defaults), rather than stop or ask.
  bool allowPartialSettings = false;
  // How the user lets an update answering for them go on without those
  // settings, in the front end's own words: said when it stops.
  std::string partialSettingsAdvice;
  // Load the image over newer firmware without asking; an update answering
  // for the user (assumeYes) never does so otherwise.
  bool allowOlder = false;
  // How the user lets it, in the front end's own words: said when it stops.
  std::string olderAdvice;
  // Where this run saves the settings before erasing the flash: empty for
  // <model>.settings.txt in the data folder. Runs side by side each name their
  // own, or one would restore the settings another saved.
  std::string savedSettingsFile;
  // Which instruments the run may change (the station's choice): only these
  // models (rows of the model table; empty: any), and one that runs the
  // image's version already only when reloadSameVersion. Any other is left
  // as it was found.
  std::vector<int> onlyModels;
  bool reloadSameVersion = true;
  // Which signatures a firmware file loaded for the runs must carry, and by whom.
  SignaturePolicy signatures;
};

// The longest serial number an instrument holds.
inline constexpr size_t kNewSerialMax = sizeof(InstrumentInfo::sn) - 1;
static_assert(kNewSerialMax == sizeof(LoggerSettings::serialNumber) - 1,
              "loggers and bench instruments hold serial numbers of the same length");

// A serial number the instruments take: 1 to kNewSerialMax printable ASCII
// characters, no blank at either end (the instrument would drop it and keep
// another number than the one asked for).
bool IsValidNewSerial(const std::string& serial);
// The rule above in words, for messages.
inline constexpr const char* kNewSerialRule =
    "a serial number holds 1 to 15 printable ASCII characters, with no blank at either end";

}  // namespace vorobsl
