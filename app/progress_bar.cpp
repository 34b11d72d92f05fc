/*
 * Gives each upload report its share of the bar, so that all reports together span about 69
 * positions.
 */
#include "app/progress_bar.h"

#include "bootloader/bsl_command.h"

namespace vorobsl {

namespace {

constexpr double kUploadSpan = 69.0 * kBslMaxText;

}  // namespace

float UploadProgressStep(uint32_t imageLength) {
  return imageLength == 0 ? 0.0f : static_cast<float>(kUploadSpan / imageLength);
}

}  // namespace vorobsl
