/*
 * Tests VoroLog, which appends time-stamped lines to a log file and filters messages by level.
 * Write reports how many bytes it added, and FileSize reports the size of the file. The fixture
 * pins the time zone to UTC, gives each test a temporary folder, and supplies a VirtualClock whose
 * calendar time sets the stamp. SilentLog is checked to write nothing anywhere.
 */
#include "log/voro_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "tests/support/scoped_time_zone.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_clock.h"

namespace vorobsl {
namespace {

using testing::ReadFileBytes;
using testing::ScopedTimeZone;
using testing::TempDir;
using testing::VirtualClock;
using testing::WriteFileBytes;

// Local time is what the stamp shows; pin the zone so the test means the same everywhere.
class VoroLogTest : public ::testing::Test {
 protected:
  ScopedTimeZone zone_{"UTC"};
  TempDir dir_;
  VirtualClock clock_;
};

TEST_F(VoroLogTest, WritesOnlyMessagesAtOrBelowItsLevel) {
  struct Case {
    uint32_t logLevel;
    uint32_t messageLevel;
    bool written;
  };
  // A message is written when its level is at most the log's level and the log's level is not 0;
  // {40, 1} shows level 1 passing a log at 40.
  const Case cases[] = {
      {0, 1, false},  {1, 1, true},    {1, 10, false}, {10, 10, true}, {10, 30, false},
      {30, 30, true}, {30, 40, false}, {40, 40, true}, {40, 1, true},
  };
  for (const Case& c : cases) {
    const std::string path = dir_.File("levels.txt");
    // The file is removed before each case, so its existence shows whether that case alone wrote.
    std::filesystem::remove(path);
    VoroLog log(path.c_str(), c.logLevel, false);
    const int n = log.Write(c.messageLevel, "m", "x");
    EXPECT_EQ(n > 0, c.written) << "log " << c.logLevel << ", message " << c.messageLevel;
    EXPECT_EQ(std::filesystem::exists(path), c.written);
  }
}

TEST_F(VoroLogTest, UnknownLevelsBecomeErrorsOrAreRefused) {
  // 20 is not a known level. The constructor falls back to kErrors, while SetLevel refuses 20 and
  // keeps 30.
  VoroLog log(dir_.File("l.txt").c_str(), 20, false);
  EXPECT_EQ(log.Level(), VoroLog::kErrors);
  EXPECT_TRUE(log.SetLevel(30));
  EXPECT_FALSE(log.SetLevel(20));
  EXPECT_EQ(log.Level(), 30u);
}

TEST_F(VoroLogTest, LineHasUnpaddedDayAndHourAndEndsInCrLf) {
  std::tm when{};
  when.tm_year = 2026 - 1900;
  // tm_mon counts from 0, so 11 is December. mktime reads the fields as local time, which the
  // fixture made UTC.
  when.tm_mon = 11;
  when.tm_mday = 7;
  when.tm_hour = 9;
  when.tm_min = 5;
  when.tm_sec = 3;
  clock_.SetCalendarTime(std::mktime(&when));  // the zone is UTC here
  const std::string path = dir_.File("stamp.txt");
  VoroLog log(path.c_str(), VoroLog::kMilestones, false, clock_);

  // Day 7 and hour 9 have no leading zero, while minutes and seconds do, and each line ends with
  // CR LF. Write returns the line's byte count.
  const std::string expected =
      "7 Dec 2026 9:05:03 - VoroBSL: BSLSendVectors successful (412 ms)\r\n";
  EXPECT_EQ(log.Write(10, "VoroBSL", "BSLSendVectors successful (%d ms)", 412),
            static_cast<int>(expected.size()));
  log.Write(1, "COM3", "second %s", "line");
  EXPECT_EQ(ReadFileBytes(path), expected + "7 Dec 2026 9:05:03 - COM3: second line\r\n");
}

TEST_F(VoroLogTest, AppendsAcrossInstancesAndTruncatesOnRequest) {
  const std::string path = dir_.File("append.txt");
  // Each temporary opens, writes one line and is destroyed, and the second one appends after the
  // first.
  VoroLog(path.c_str(), 1, false).Write(1, "a", "one");
  VoroLog(path.c_str(), 1, false).Write(1, "a", "two");
  EXPECT_NE(ReadFileBytes(path).find("two"), std::string::npos);
  EXPECT_NE(ReadFileBytes(path).find("one"), std::string::npos);
  // Constructing with truncation set to true removes the file instead of leaving it empty.
  VoroLog truncating(path.c_str(), 1, true);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(VoroLogTest, NullPathLogsToErrorTxtInTheCurrentFolder) {
  const auto previous = std::filesystem::current_path();
  // A null path becomes the relative path error.txt, so the working folder is moved into the
  // temporary folder for the write and restored afterwards.
  std::filesystem::current_path(dir_.Path());
  VoroLog log(nullptr, 1, false);
  log.Write(1, "m", "here");
  std::filesystem::current_path(previous);
  EXPECT_EQ(log.Path(), "error.txt");
  EXPECT_TRUE(std::filesystem::exists(dir_.File("error.txt")));
}

TEST_F(VoroLogTest, MissingFolderLosesMessagesQuietly) {
  // With the folder missing, Write returns 0 and creates no folders, and FileSize is negative.
  VoroLog log(dir_.File("no/such/folder/log.txt").c_str(), 40, false);
  EXPECT_EQ(log.Write(1, "m", "lost"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("no")));
  EXPECT_LT(log.FileSize(), 0);
}

TEST_F(VoroLogTest, FileSizeOfEmptyMissingAndWrittenFiles) {
  const std::string path = dir_.File("size.txt");
  VoroLog log(path.c_str(), 1, false);
  // FileSize gives -ENOENT for a missing file and 0 for an empty one. After a write it equals the
  // count Write returned.
  EXPECT_EQ(log.FileSize(), -ENOENT);
  WriteFileBytes(path, "");
  EXPECT_EQ(log.FileSize(), 0);
  const int n = log.Write(1, "m", "abc");
  EXPECT_EQ(log.FileSize(), n);
}

TEST_F(VoroLogTest, TheSilentLogWritesNothingAnywhere) {
  const auto previous = std::filesystem::current_path();
  // The working folder is moved into the empty temporary folder, so a stray error.txt would make
  // it non-empty.
  std::filesystem::current_path(dir_.Path());
  for (uint32_t level : {VoroLog::kSilent, VoroLog::kErrors, VoroLog::kTraces}) {
    EXPECT_EQ(SilentLog().Write(level, "m", "nothing"), 0) << level;
  }
  std::filesystem::current_path(previous);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Path()));
}

}  // namespace
}  // namespace vorobsl
