/*
 * Checks how UploadProgressStep spreads a fixed 35328 over the number of reports an upload makes.
 */
#include "app/progress_bar.h"

#include <gtest/gtest.h>

#include "firmware/builtin_firmware.h"

namespace vorobsl {
namespace {

TEST(UploadProgressStepTest, SpreadsTheUploadOverItsReports) {
  EXPECT_FLOAT_EQ(UploadProgressStep(20546), 35328.0f / 20546.0f);
  // 35328 / 512 = 69, and a count of zero gives 0 rather than a division by zero.
  EXPECT_FLOAT_EQ(UploadProgressStep(512), 69.0f);
  EXPECT_EQ(UploadProgressStep(0), 0.0f);
  // The built-in image's textLength gives the same step as 20546 does above.
  EXPECT_FLOAT_EQ(UploadProgressStep(kBuiltinFirmware.textLength), 1.7194588f);
}

}  // namespace
}  // namespace vorobsl
