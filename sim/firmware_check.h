// What the firmware in flash says about itself: its identification line, and
// whether its self-check ("post") finds the code intact.
//
// An image with an identity block (firmware/identity_block.h) names itself and
// is intact exactly when the block's CRC matches the flash it covers; a block
// whose CRC fails (a lost frame, code never written) makes it corrupt. An image
// without a block identifies with the model's code and the version the
// instrument was configured with, and counts as intact when its reset vector
// points at programmed application flash and no write was refused since the
// application was erased.
#pragma once

#include <string>

#include "sim/flash_memory.h"
#include "sim/sim_model.h"

namespace vorobsl::sim {

struct FirmwareVerdict {
  std::string identification;  // "TZ3K 2.04"
  bool codeGood = false;
  // The reset vector points at flash that holds code: the firmware can start.
  // Otherwise the instrument stays in its bootloader.
  bool startable = false;
};

FirmwareVerdict CheckFirmware(const FlashMemory& flash, const SimModel& model,
                              const std::string& configuredVersion);

// The version digits of an identification line, "121" for "Solum-TE 1.21";
// "000" when the line holds no version.
std::string VersionDigits(const std::string& identification);

}  // namespace vorobsl::sim
