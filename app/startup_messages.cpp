/*
 * Builds the fixed texts of start-up and firmware loading from the caption and result codes, each
 * ending with what the user should do next.
 */
#include "app/startup_messages.h"

#include "host/result_codes.h"
#include "protocol/logger/instrument_model.h"

namespace vorobsl {

std::string WindowCaption() {
  // The caption always names the kModelTz3k model, whatever image is opened.
  return std::string(InstrumentModelAt(kModelTz3k).name) + " Firmware Updater";
}

std::string EraseWarningText(const std::string& caption, const std::string& model) {
  return "WARNING: The " + caption + " will erase all measurment data\n stored in your " + model +
         ".\n\n Please download any data you want to save before continuing.";
}

std::string ConstructorErrorText(const std::string& caption, int error) {
  const std::string restart = "Please restart this application and try again.";
  // Out of memory and a corrupt built-in image get their own words; any other code is shown as its
  // number.
  if (error == kOutOfMemory) {
    return "The " + caption + " ran out of memory while allocating internal buffers.\n\n" + restart;
  }
  if (error == kImageCorrupt) {
    return "The internal firware file for this " + caption + " is corrupt.\n\n" + restart;
  }
  return "The " + caption + " got an unexpected error starting up.\n" +
         "[Error: " + std::to_string(error) + "]\n\n" + restart;
}

std::string FileErrorText(const std::string& caption, int r, const std::string& name) {
  // A file that is not a firmware file asks for another; failures other than memory show their
  // code.
  if (r == kNotTiText) {
    return "The file \"" + name + "\" is not a valid firmware file.\n" +
           "Please choose a new firmware file to open.";
  }
  if (r == kOutOfMemory) {
    return "The " + caption + " ran out of memory opening \"" + name + "\".\n" +
           "Please restart this application and try again.";
  }
  return "The " + caption + " could not opening \"" + name + "\".\n" + "Please try again.\nError " +
         std::to_string(r);
}

}  // namespace vorobsl
