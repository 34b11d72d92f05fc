/*
 * Builds the window's wording by splicing the model name or caption into fixed sentences. Help and
 * About come back as Messages with a title and kind, and About draws on the version record and the
 * third-party notices.
 */
#include "app/window/window_texts.h"

#include "host/documents.h"

namespace vorobsl {

namespace {

// Our own contact block: the address, then how to reach us (no line end after
// the web address).
constexpr const char* kContactAddress =
    "Halvern Devices, Inc\n"
    "2140 Larkspur Road, Suite 300\n"
    "Corvallis, OR 97330, USA\n";
constexpr const char* kContactLines =
    "Telephone: +1 541 555 0140\n"
    "Toll free: +1 800 555 0199\n"
    "Fax: +1 541 555 0141\n"
    "E-mail: support@halvern.example\n"
    "Web: https://www.halvern.example";
constexpr const char* kLegalNotice = "Copyright (C) Halvern Devices, Inc. All rights reserved.";
constexpr const char* kProtocolVersion = "1.5.10";

}  // namespace

// Leaves the sentence open after "to", with no trailing space: model "X" gives "This utility
// updates X firmware to".
std::string UserText1(const std::string& model) {
  return "This utility updates " + model + " firmware to";
}

std::string CommLabelText(const std::string& model) {
  return "Connect to " + model + " with Comm Port";
}

std::string ConnectText(const std::string& model) {
  return "Connect " + model + " to computer comm port.";
}

std::string DontDisconnectText(const std::string& model) {
  return "Do NOT disconnect " + model + " until finished.";
}

std::string MayDisconnectText(const std::string& model) {
  return "You may disconnect your " + model + " now.";
}

// The text runs in this order: the introduction, the optional erase warning, Steps 1 to 4 with
// their two warnings, then the contact block. The caption names the program in the first sentence.
Message Help(const std::string& caption, const std::string& model, bool erasesData) {
  std::string text = "The " + caption + " replaces the firmware that operates your " + model +
                     ".\n" + "Following the simple steps will help ensure a successful update.\n\n";
  // Only this paragraph, between the introduction and Step 1, depends on erasesData; with it false
  // nothing else changes.
  if (erasesData) {
    text += "WARNING: Updating the firmware in your " + model +
            " will erase any stored measurement data.\n" +
            "Please download any measurement data stored in your" + " " + model +
            " that you want to save.\n\n";
  }
  // Each of the two warnings below ends with this sentence and its blank line.
  const std::string unusable =
      "An incomplete firmware update could leave your " + model + " unusable.\n\n";
  text += "Step 1. Connect your " + model + " to an available serial communication port " +
          "on your computer.\n\n" +
          "Step 2. Select the correct serial port from the Comm Port control.\n" +
          "A port the list does not offer (a network port, say) can be typed into it.\n\n" +
          "Step 3. Click the \"Start\" button. The updater shows progress in the Status area.\n\n" +
          "WARNING: Do not disconnect your " + model +
          " from the computer while the updater is running.\n" + unusable +
          "WARNING: Do not quit the " + model +
          " Firmware Updater while the updater is running.\n" + unusable +
          "Step 4. Once the update is complete, you can disconnect your " + model +
          " from the computer.\n" + "Please verify your " + model + " configuration is correct. " +
          "Enjoy using the updated firmware version.\n\n" + "If you have trouble with this " +
          model + " Firmware Updater, Please contact Halvern or\n" +
          "an authorized Halvern Distributor for help:\n\n" + kContactAddress + kContactLines;
  // Plain kind, unlike About's information icon.
  return {"Help", text, NoticeKind::kPlain};
}

Message About(const ProgramVersionRecord& version) {
  // An absent record gives empty text, so the line ends at "version ". A record without
  // FileVersion gives "Unknown"; otherwise the stored string is used.
  const std::string engine = version.present ? version.fileVersion.value_or("Unknown") : "";
  // The first literal is made a std::string so every + appends instead of adding two pointers.
  std::string text = std::string("Halvern Universal Firmware Updater for Windows\n\n") +
                     "VoroBSL Engine version " + engine + "\nCommunication Protocol version " +
                     kProtocolVersion + "\n\n" + kLegalNotice;
  const std::string notices = ThirdPartyNotices();
  // Without notices the text ends at the legal notice; with notices "A, B" it gains a paragraph
  // ending ": A, B.".
  if (!notices.empty()) text += "\n\nThe licences of the libraries built into it: " + notices + ".";
  return {"About", text, NoticeKind::kInformation};
}

// The adjacent literals form one array, which + joins to ManualOf's result and the final line.
std::string WindowProgramHelp() {
  return "Usage: vorobsl-window [-rep | -factory] [-require-signed]\n"
         "\n"
         "Updates the firmware of a Halvern instrument on a serial port, in a window:\n"
         "pick the port the instrument is on (or type its name) and press Start.\n"
         "\n"
         "  -rep        File > Open Firmware File loads a TI-TXT file instead of the\n"
         "              built-in image\n"
         "  -factory    as -rep, and Settings offers Don't Erase Data and Replace\n"
         "              Serial Number\n"
         "  -require-signed  Open Firmware File refuses a file without a signature\n"
         "              (FILE.minisig) rather than ask\n"
         "  --help      print this and end\n"
         "  --version   print the version and end\n"
         "\n"
         "VOROBSL_EXTRA_PORTS names ports to offer besides the system's, separated by\n"
         "\":\". The command line is vorobsl; " +
         ManualOf("vorobsl-window") + " tells more.\n";
}

}  // namespace vorobsl
