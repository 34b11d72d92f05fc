#include "app/data_files.h"

#include <gtest/gtest.h>

namespace vorobsl {
namespace {

TEST(DataFilesTest, FileNamesInTheFolder) {
  EXPECT_EQ(ErrorsFileName("/d"), "/d/frmMain.errors.txt");
  EXPECT_EQ(SettingsFileName("/d", "Tz3k"), "/d/Tz3k.settings.txt");
}

}  // namespace
}  // namespace vorobsl
