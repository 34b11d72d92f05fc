#include "app/data_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/engine_session.h"
#include "tests/support/temp_dir.h"

namespace vorobsl {
namespace {

TEST(DataFilesTest, FileNamesInTheFolder) {
  // The folder, the system's separator ('\\' on Windows), the name.
  const std::string folder = std::string("/d") + char(std::filesystem::path::preferred_separator);
  EXPECT_EQ(ErrorsFileName("/d"), folder + "frmMain.errors.txt");
  EXPECT_EQ(SettingsFileName("/d", "Tz3k"), folder + "Tz3k.settings.txt");
}

// A name taken is never handed out again, whoever took it; the folder is made
// when missing, and a folder that cannot be is said to be so.
TEST(DataFilesTest, ANewFileClaimsTheFirstFreeName) {
  testing::TempDir dir;
  const std::string folder = dir.File("history");
  int r = 0;
  const auto in = [&](const char* name) { return (std::filesystem::path(folder) / name).string(); };
  EXPECT_EQ(ClaimNewFile(Disk(), folder, "Tz3k-none-1", ".settings.txt", &r),
            in("Tz3k-none-1.settings.txt"));
  EXPECT_EQ(r, 1);
  testing::WriteFileBytes(dir.File("history/Tz3k-none-1-2.settings.txt"), "kept");
  EXPECT_EQ(ClaimNewFile(Disk(), folder, "Tz3k-none-1", ".settings.txt", &r),
            in("Tz3k-none-1-3.settings.txt"));
  EXPECT_EQ(testing::ReadFileBytes(dir.File("history/Tz3k-none-1-2.settings.txt")), "kept");
  testing::WriteFileBytes(dir.File("file"), "");
  EXPECT_EQ(ClaimNewFile(Disk(), dir.File("file/sub"), "x", ".json", &r), "");
  EXPECT_LT(r, 0);
}

// At exit an empty log goes; a missing one is left missing and one with
// lines in it stays.
TEST(DataFilesTest, TheLogAtExitIsDeletedOnlyWhenEmpty) {
  struct Case {
    const char* what;
    const char* content;  // null: no file
    bool staysAfterExit;
  };
  const Case cases[] = {
      {"empty", "", false},
      {"missing", nullptr, false},
      {"written", "7 Dec 2026 9:05:03 - VoroBSL: BSLSendVectors successful (412 ms)\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const std::string path = ErrorsFileName(dir.Path().string());
    if (c.content != nullptr) testing::WriteFileBytes(path, c.content);
    { EngineSession session(dir.Path().string(), false); }
    EXPECT_EQ(std::filesystem::exists(path), c.staysAfterExit);
    if (c.staysAfterExit) {
      EXPECT_EQ(testing::ReadFileBytes(path), c.content);
    }
  }
}

}  // namespace
}  // namespace vorobsl
