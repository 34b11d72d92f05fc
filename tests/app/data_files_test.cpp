#include "app/data_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vorobsl {
namespace {

TEST(DataFilesTest, FileNamesInTheFolder) {
  // The folder, the system's separator ('\\' on Windows), the name.
  const std::string folder = std::string("/d") + char(std::filesystem::path::preferred_separator);
  EXPECT_EQ(ErrorsFileName("/d"), folder + "frmMain.errors.txt");
  EXPECT_EQ(SettingsFileName("/d", "Tz3k"), folder + "Tz3k.settings.txt");
}

}  // namespace
}  // namespace vorobsl
