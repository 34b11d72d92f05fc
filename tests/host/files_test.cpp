/*
 * Tests writing, replacing, loading and appending files through a Disk. A FileReplacement is
 * opened on a path and leaves the old file in place until Commit. After a commit, a failed commit
 * or destruction without a commit, no .tmp file is left beside the target. LoadWholeFile reads a
 * file into a zero-terminated buffer, and AppendToFile reports each disk step to the watcher a
 * Disk is built with.
 */
#include "host/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/disk_steps.h"
#include "host/result_codes.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace vorobsl {
namespace {

TEST(FilesTest, AReplacementTakesTheOldFilesPlaceWhenCommitted) {
  testing::TempDir dir;
  const std::string path = dir.File("Tz3k.settings.txt");
  testing::WriteFileBytes(path, "old");
  {
    // Open alone changes nothing: the old contents stay readable until Commit returns 1.
    FileReplacement replacement{Disk()};
    ASSERT_EQ(replacement.Open(path.c_str()), 1);
    EXPECT_EQ(testing::ReadFileBytes(path), "old");
    EXPECT_EQ(replacement.Commit("new"), 1);
  }
  EXPECT_EQ(testing::ReadFileBytes(path), "new");
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  {
    // A replacement dropped without Commit keeps the committed contents and leaves no temporary
    // file.
    FileReplacement abandoned{Disk()};
    ASSERT_EQ(abandoned.Open(path.c_str()), 1);
  }
  EXPECT_EQ(testing::ReadFileBytes(path), "new");
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(FilesTest, AWriteFailingPartWayLeavesThePreviousFileIntact) {
  testing::TempDir dir;
  const std::string path = dir.File("Tz3k.settings.txt");
  const std::string previous = "***** Settings *****\r\n\r\ntype=\"Tz3k\"\r\n";
  testing::WriteFileBytes(path, previous);
  int result = 0;
  {
    // With the size limit set to 100, writing 260 bytes fails part way with -EFBIG, and the
    // original file is left as it was.
    testing::FileSizeLimit limit(100);
    FileReplacement replacement{Disk()};
    ASSERT_EQ(replacement.Open(path.c_str()), 1);
    result = replacement.Commit(std::string(260, 'x'));
  }
  EXPECT_EQ(result, -EFBIG);
  EXPECT_EQ(testing::ReadFileBytes(path), previous);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(FilesTest, AFailedRenameLeavesNoTemporaryFile) {
  testing::TempDir dir;
  const std::string path = dir.File("taken");
  // A non-empty folder at the target path makes the final step fail after the temporary file was
  // written. The result is negative, and the temporary file is removed.
  std::filesystem::create_directories(path + "/inside");  // a folder where the file should go
  FileReplacement replacement{Disk()};
  ASSERT_EQ(replacement.Open(path.c_str()), 1);
  EXPECT_LT(replacement.Commit("new"), 0);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(FilesTest, LoadingReadsTheWholeFileZeroTerminated) {
  testing::TempDir dir;
  const std::string path = dir.File("settings.txt");
  std::unique_ptr<char[]> text;
  // A missing file gives kSettingsFileNotFound rather than a negated errno.
  EXPECT_EQ(LoadWholeFile(path.c_str(), &text), kSettingsFileNotFound);
  testing::WriteFileBytes(path, "type=\"Tz3k\"\r\n");
  ASSERT_EQ(LoadWholeFile(path.c_str(), &text), 1);
  EXPECT_STREQ(text.get(), "type=\"Tz3k\"\r\n");
}

TEST(FilesTest, AppendingMakesTheFileThenAddsToItsEnd) {
  testing::TempDir dir;
  const std::string path = dir.File("report.jsonl");
  std::vector<DiskStep> steps;
  // The watcher records each step in order and returns true for every change.
  const Disk watched([&](const DiskChange& change) {
    steps.push_back(change.step);
    return true;
  });
  // The first append makes the file and is reported as create, sync and a sync of the folder. The
  // second append is reported as write and sync.
  EXPECT_EQ(AppendToFile(watched, path.c_str(), "one\n"), 1);
  EXPECT_EQ(AppendToFile(watched, path.c_str(), "two\n"), 1);
  EXPECT_EQ(testing::ReadFileBytes(path), "one\ntwo\n");
  // Each line synced; the new file's name too.
  EXPECT_EQ(steps, (std::vector<DiskStep>{DiskStep::kCreate, DiskStep::kSync, DiskStep::kSyncFolder,
                                          DiskStep::kWrite, DiskStep::kSync}));
  // A path inside a folder that does not exist makes the append fail with a negative result.
  EXPECT_LT(AppendToFile(Disk(), dir.File("no folder/report.jsonl").c_str(), "x"), 0);
}

}  // namespace
}  // namespace vorobsl
