/*
 * Judges the firmware in a simulated flash: whether it can start, which identification it gives
 * and whether its code passes the self-check. An identity block in an image range wins; without
 * one the model code and configured version are used.
 */
#include "sim/firmware_check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "firmware/identity_block.h"

namespace vorobsl::sim {

namespace {

// The stretches of flash an image may occupy (the bootloader area is not one).
struct Range {
  uint32_t from;
  uint32_t to;
};
// Half-open ranges: from is included, to is not.
constexpr Range kImageRanges[] = {{kInfoStart, kBootloaderStart}, {kTopSegmentStart, kVectorTable}};

bool InImageRange(uint32_t address) {
  for (const Range& range : kImageRanges) {
    if (address >= range.from && address < range.to) return true;
  }
  return false;
}

bool HasBlockMagic(const FlashMemory& flash) {
  for (const Range& range : kImageRanges) {
    const uint8_t* from = flash.Data() + range.from;
    const uint8_t* to = flash.Data() + range.to;
    if (std::search(from, to, std::begin(kIdentityMagic), std::end(kIdentityMagic)) != to) {
      return true;
    }
  }
  return false;
}

}  // namespace

FirmwareVerdict CheckFirmware(const FlashMemory& flash, const SimModel& model,
                              const std::string& configuredVersion) {
  FirmwareVerdict verdict;
  const uint16_t reset = flash.Word(kResetVector);
  // Startable needs a programmed reset vector at or after kApplicationStart, inside an image
  // range, pointing at a programmed word.
  verdict.startable = reset != 0xFFFF && reset >= kApplicationStart && InImageRange(reset) &&
                      flash.Word(reset) != 0xFFFF;

  for (const Range& range : kImageRanges) {
    FirmwareIdentity identity;
    if (FindIdentityBlock(flash.Data(), range.from, range.to, &identity)) {
      verdict.identification = identity.line;
      verdict.codeGood = true;
      return verdict;
    }
  }
  verdict.identification = std::string(ModelCode(model)) + " " + configuredVersion;
  // Without a block, the code is good only when no block magic appears anywhere, the image can
  // start and no write was refused since the last erase.
  verdict.codeGood = !HasBlockMagic(flash) && verdict.startable && !flash.WriteRefusedSinceErase();
  return verdict;
}

std::string VersionDigits(const std::string& identification) {
  int major = 0;
  int minor = 0;
  int revision = 0;
  const char* version = std::strrchr(identification.c_str(), ' ');
  // One digit each after the space: " 2.04" gives 2, 0, 4 and "204"; no space or fewer than three
  // digits give "000".
  if (version == nullptr || std::sscanf(version, "%1d.%1d%1d", &major, &minor, &revision) != 3) {
    return "000";
  }
  char digits[4];
  std::snprintf(digits, sizeof digits, "%d%d%d", major, minor, revision);
  return digits;
}

}  // namespace vorobsl::sim
