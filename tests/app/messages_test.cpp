// The texts the user reads when something stops an update before it starts.
#include <gtest/gtest.h>

#include <string>

#include "app/messages.h"
#include "host/result_codes.h"

namespace vorobsl {
namespace {

// Passed as each message's caption and expected inside the texts, as the program's own name.
const std::string kCaption = "Tz3k Firmware Updater";

TEST(MessagesTest, ConnectionErrorsNameThePortAndTheWayOut) {
  const std::string unable =
      "The Tz3k Firmware Updater is unable to connect to your Tz3k\n on Comm Port \"ttyUSB0 "
      "FTDI\".\n\nPlease check your serial cable and Comm Port choice.";
  // r is the result code, and version is the firmware version the instrument reported, 0 when none
  // was read.
  struct Case {
    int r;
    uint32_t version;
    std::string text;
  };
  // Every port-related text quotes the port's display text exactly as passed in, here "ttyUSB0
  // FTDI".
  const Case cases[] = {
      {kPortInUse, 0,
       "Comm Port \"ttyUSB0 FTDI\" is already in use by another application.\nPlease choose a new "
       "Comm Port to use or quit the application using this port."},
      {kPortNotFound, 0,
       "Comm Port \"ttyUSB0 FTDI\" isn't available.\nPlease choose a new Comm Port to use."},
      {kPortNoPermission, 0,
       "Comm Port \"ttyUSB0 FTDI\" can't be opened: you don't have permission to use it.\nPlease "
       "ask your administrator to add you to the dialout group (sudo adduser $USER dialout), "
       "then log in again."},
      {kNotSerialPort, 0,
       "Comm Port \"ttyUSB0 FTDI\" is not a usable serial port.\nPlease choose a new Comm Port "
       "to use."},
      {kOutOfMemory, 0,
       "Comm Port \"ttyUSB0 FTDI\" can't be opened: this computer has run out of memory or of "
       "open files.\nPlease close other programs, then try again."},
      {kNotListening, 0, unable},
      {kFirmwareTooOld, 102,
       "The Tz3k Firmware Updater does not support your Tz3k\n running version 102."},
      {kFirmwareTooOld, 0,
       unable + "\n\nPlease verify your Tz3k has a supported version of firmware."},
      {kLoginRefused, 0, unable + "\nError -25"},
  };
  for (const Case& c : cases) {
    // Takes the caption, the model, the port's display text, the code and the version, in that
    // order.
    const Message message = ConnectionError(kCaption, "Tz3k", "ttyUSB0 FTDI", c.r, c.version);
    EXPECT_EQ(message.title, "Connection Error");
    EXPECT_EQ(message.kind, NoticeKind::kError);
    // The code is streamed on failure so the failing case can be told apart.
    EXPECT_EQ(message.text, c.text) << c.r;
  }
}

TEST(MessagesTest, StartUpAndFileMessages) {
  EXPECT_EQ(EraseWarning(kCaption, "Tz3k").text,
            "WARNING: The Tz3k Firmware Updater will erase all measurment data\n stored in your "
            "Tz3k.\n\n Please download any data you want to save before continuing.");
  EXPECT_EQ(ConstructionError(kCaption, kImageCorrupt).text,
            "The internal firware file for this Tz3k Firmware Updater is corrupt.\n\nPlease "
            "restart this application and try again.");
  // A code with no text of its own gets the generic start-up text, with the code in brackets.
  EXPECT_EQ(ConstructionError(kCaption, -7).text,
            "The Tz3k Firmware Updater got an unexpected error starting up.\n[Error: -7]\n\n"
            "Please restart this application and try again.");
  // Only the file's own name is quoted: the folder part of the path is left out.
  EXPECT_EQ(FileError(kCaption, -2, "/firmware/Tz30-1-13.txt").text,
            "The Tz3k Firmware Updater could not opening \"Tz30-1-13.txt\".\nPlease try again.\n"
            "Error -2");

  // Each comes with its title and kind, so no front end names them again.
  struct Case {
    // A message already built, with the title and kind it must carry.
    Message message;
    const char* title;
    NoticeKind kind;
  };
  const Case cases[] = {
      {EraseWarning(kCaption, "Tz3k"), "Data Erase Warning", NoticeKind::kWarning},
      {ConstructionError(kCaption, kOutOfMemory), "Application Launch Error", NoticeKind::kError},
      {FileError(kCaption, kNotTiText, "a.txt"), "File Error", NoticeKind::kError},
  };
  // Title and kind are checked here, so no front end has to supply them.
  for (const Case& c : cases) {
    EXPECT_EQ(c.message.title, c.title);
    EXPECT_EQ(c.message.kind, c.kind) << c.title;
  }
}

}  // namespace
}  // namespace vorobsl
