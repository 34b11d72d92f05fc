// What an update checks before it touches the instrument: that the settings
// can be kept, that the image fits the flash, that a new serial number is one
// the instrument takes. A failure here has changed nothing anywhere.
#pragma once

#include <optional>
#include <string>

#include "app/message.h"
#include "app/update_request.h"
#include "bootloader/voro_bsl_host.h"

namespace vorobsl {

struct PreflightFailure {
  Message message;
  int code;  // kSettingsFileDenied (data folder), kOutOfRange (image, serial number)
};

// Whether the image held can be sent at all: its sections fit the flash an
// update erases, and its vectors start its own code. model: as in every message.
std::optional<PreflightFailure> ImageFailure(const std::string& model, const VoroBSLHost& host);

// caption and model as in every message; dataFolder: where the settings go
// (tried on the disk of host's context).
std::optional<PreflightFailure> Preflight(const std::string& caption, const std::string& model,
                                          const std::string& dataFolder, const VoroBSLHost& host,
                                          const UpdateRequest& request);

}  // namespace vorobsl
