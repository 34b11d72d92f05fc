// The arithmetic of the update's progress bar, 0 to 100.
#pragma once

#include <cstdint>

namespace vorobsl {

// The bar's last position: a finished update.
inline constexpr int kProgressEnd = 100;

// What one upload report is worth on the bar: the upload spans 69 positions
// and BSLSendFirmware reports once every kBslMaxText characters of image text
// (and once more at the end). 0 for an empty image.
float UploadProgressStep(uint32_t imageLength);

}  // namespace vorobsl
