/*
 * Checks, in a fixed order, whether an update may go ahead, and builds the message for the first
 * thing that stops it. Preflight first tries the data folder on the host context's disk. It then
 * hands the image to ImageFailure, which checks the sections before the vectors, and checks the
 * new serial number last. Each failure carries the code the update ends with. Address and
 * WhereItLies only put the image checks' findings into words.
 */
#include "app/preflight.h"

#include <cstdio>

#include "app/data_files.h"
#include "app/messages.h"
#include "bootloader/image_layout.h"
#include "firmware/builtin_firmware.h"
#include "firmware/flash_map.h"
#include "host/result_codes.h"

namespace vorobsl {

namespace {

// Gives at least four upper-case hex digits, and more when the value needs them: 0x1000 gives
// "0x1000" and 0x12345 gives "0x12345". Twelve bytes hold "0x", eight digits and the terminator.
std::string Address(uint32_t address) {
  char text[12];
  std::snprintf(text, sizeof text, "0x%04X", address);
  return text;
}

// kInside is the fitting case and gets no words; ImageFailure only calls this for a section that
// does not fit.
std::string WhereItLies(const SectionFit& fit) {
  switch (fit.place) {
    case SectionPlace::kBelowFlash:
      return "lies below the flash, which starts at 0x1000";
    case SectionPlace::kIntoBootloader:
      return "runs into the firmware loader's own memory (0xFA00 to 0xFDFF)";
    case SectionPlace::kIntoVectors:
      return "runs into the interrupt vectors (from 0xFFE0)";
    case SectionPlace::kPastFlash:
      return "runs past the end of the flash (0xFFFF)";
    case SectionPlace::kOverEarlier:
      return "writes other values over an earlier section";
    case SectionPlace::kInside:
      break;
  }
  return "";
}

}  // namespace

// A new serial number has one to kNewSerialMax characters, each printable ASCII from 0x20 to 0x7E,
// with no space at either end. Spaces inside pass, so "A B" is accepted and " AB" is not. Bytes
// above 0x7E fail whether char is signed or unsigned.
bool IsValidNewSerial(const std::string& serial) {
  if (serial.empty() || serial.size() > kNewSerialMax) return false;
  if (serial.front() == ' ' || serial.back() == ' ') return false;
  for (char c : serial) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

std::optional<PreflightFailure> ImageFailure(const std::string& model, const VoroBSLHost& host) {
  const std::string cannot = "The firmware \"" + std::string(host.title) + "\" cannot be loaded: ";
  const std::string untouched = "\n\nNothing was changed in your " + model + ".";
  if (const SectionFit fit = CheckImageSections(host.image.get(), host.imageLength);
      fit.place != SectionPlace::kInside) {
    return PreflightFailure{{"Firmware File Error",
                             cannot + "its section from " + Address(fit.first) + " to " +
                                 Address(fit.last) + " " + WhereItLies(fit) + "." + untouched,
                             NoticeKind::kError},
                            kOutOfRange};
  }
  if (const VectorFit fit = CheckImageVectors(host.image.get(), host.imageLength, host.vectors);
      !fit.fits) {
    // Vectors are two bytes each from kVectorTable, and the last one is the reset vector, so index
    // 3 is named at kVectorTable + 6.
    const std::string vector =
        fit.index == kVectorCount - 1
            ? "its reset vector"
            : "its interrupt vector at " +
                  Address(kVectorTable + 2 * static_cast<uint32_t>(fit.index));
    // Only an absent reset vector is called missing; every other misfit names the address it
    // points at.
    const std::string where =
        fit.index == kVectorCount - 1 && fit.target == kNoVector
            ? " is missing, so the instrument could not start it"
            : " points at " + Address(fit.target) + ", where the firmware holds no code";
    return PreflightFailure{
        {"Firmware File Error", cannot + vector + where + "." + untouched, NoticeKind::kError},
        kOutOfRange};
  }
  return std::nullopt;
}

std::optional<PreflightFailure> Preflight(const std::string& caption, const std::string& model,
                                          const std::string& dataFolder, const VoroBSLHost& host,
                                          const UpdateRequest& request) {
  const std::string untouched = "\n\nNothing was changed in your " + model + ".";
  // The data folder is tried first, so a folder that cannot take the settings stops the update
  // before the image is looked at. A negative r is an error code that SystemErrorText puts into
  // words.
  if (const int r = CheckFolderWritable(host.port.context.disk, dataFolder); r < 0) {
    return PreflightFailure{
        {"Data Folder Error",
         "The " + caption + " cannot keep the settings of your " + model +
             " in its data folder\n\"" + dataFolder + "\": " + SystemErrorText(r) +
             ".\n\nPlease make the folder writable or choose another one." + untouched,
         NoticeKind::kError},
        kSettingsFileDenied};
  }
  if (std::optional<PreflightFailure> image = ImageFailure(model, host)) return image;
  // An empty new serial number is not checked here, and neither is any serial number while
  // replaceSerial is off.
  if (request.replaceSerial && !request.newSerial.empty() && !IsValidNewSerial(request.newSerial)) {
    return PreflightFailure{
        {"Serial Number Error",
         "The new serial number \"" + request.newSerial + "\" cannot be given to your " + model +
             ": " + kNewSerialRule + "." + untouched,
         NoticeKind::kError},
        kOutOfRange};
  }
  return std::nullopt;
}

}  // namespace vorobsl
