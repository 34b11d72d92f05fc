// The Windows host files against the system: the data folder, the clock and
// replacing a file.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/clock.h"
#include "host/data_folder.h"
#include "host/files.h"
#include "host/local_time.h"
#include "host/result_codes.h"
#include "tests/support/temp_dir.h"

namespace vorobsl {
namespace {

using testing::TempDir;

// The data folder must end in \Halvern\VoroBSL and must exist after the call.
TEST(Win32HostTest, DataFolderIsUnderTheRoamingApplicationData) {
  const std::string folder = DataFolder();
  const std::string tail = "\\Halvern\\VoroBSL";
  ASSERT_GT(folder.size(), tail.size());
  EXPECT_EQ(folder.substr(folder.size() - tail.size()), tail);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST(Win32HostTest, ClockCountsMillisecondsAndSleeps) {
  HostClock& clock = HostSystemClock();
  // Precise must be true for the system clock, and a 50 ms Sleep must move the millisecond count
  // by at least 45.
  EXPECT_TRUE(clock.Precise());
  const uint32_t start = clock.Milliseconds();
  clock.Sleep(50);
  const uint32_t passed = clock.Milliseconds() - start;
  EXPECT_GE(passed, 45u);  // the tick Sleep rounds to may end a hair early
  // CalendarTime must be above a fixed lower bound, so it cannot be returning zero.
  EXPECT_GT(clock.CalendarTime(), 1700000000);
}

TEST(Win32HostTest, LocalTimeBreaksDownTheCalendar) {
  std::tm local{};
  // tm_year counts from 1900. The offset for the same moment must lie within 14 hours either side
  // of UTC.
  EXPECT_TRUE(HostLocalTime(1796036703, &local));
  EXPECT_GE(local.tm_year, 126);
  const long offset = HostUtcOffset(1796036703);
  EXPECT_GE(offset, -14 * 3600);
  EXPECT_LE(offset, 14 * 3600);
}

// A dropped replacement leaves "old" and no .tmp file. A committed one is read back whole by
// LoadWholeFile, with the CR LF kept.
TEST(Win32HostTest, ReplacesAFileWholeOrNotAtAll) {
  TempDir dir;
  const std::string path = dir.File("Tz3k.settings.txt");
  testing::WriteFileBytes(path, "old");
  {
    FileReplacement dropped{Disk()};
    ASSERT_EQ(dropped.Open(path.c_str()), 1);
  }
  EXPECT_EQ(testing::ReadFileBytes(path), "old");
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  FileReplacement replacement{Disk()};
  ASSERT_EQ(replacement.Open(path.c_str()), 1);
  EXPECT_EQ(replacement.Commit("new\r\ntext"), 1);
  std::unique_ptr<char[]> text;
  ASSERT_EQ(LoadWholeFile(path.c_str(), &text), 1);
  EXPECT_STREQ(text.get(), "new\r\ntext");
  EXPECT_EQ(LoadWholeFile(dir.File("missing.txt").c_str(), &text), kSettingsFileNotFound);

  FileReplacement nowhere{Disk()};
  // Open in a missing folder fails at once with the negated Windows error code, before any Commit.
  EXPECT_EQ(nowhere.Open(dir.File("no folder\\file.txt").c_str()), -ERROR_PATH_NOT_FOUND);
}

}  // namespace
}  // namespace vorobsl
