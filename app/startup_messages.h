// Messages of start-up and of loading a firmware file, shared by the window
// and the command line.
#pragma once

#include <string>

namespace vorobsl {

// The window's caption: the model of the image the program was built with,
// kept when a firmware file for another model is opened.
std::string WindowCaption();

// The warning shown after start-up when an update erases the instrument's data.
std::string EraseWarningText(const std::string& caption, const std::string& model);
// The bootloader host could not be built (kOutOfMemory, kImageCorrupt, other).
std::string ConstructorErrorText(const std::string& caption, int error);
// Loading the firmware file named name (without its folder) failed with r.
std::string FileErrorText(const std::string& caption, int r, const std::string& name);

}  // namespace vorobsl
