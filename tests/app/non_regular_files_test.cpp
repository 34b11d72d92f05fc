// What is not a regular file in the data folder's journal/ and history/ (a
// FIFO, a folder) is passed over unopened: opening a FIFO waits for a writer
// for ever, and would hold every update and `vorobsl history` with it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "app/settings_history.h"
#include "app/update_history.h"
#include "app/update_journal.h"
#include "model/instrument_model.h"
#include "tests/support/temp_dir.h"

namespace vorobsl {
namespace {

// Only a broken reader waits this long: it is no measure of speed.
constexpr std::chrono::seconds kHang{20};

// Runs read on a thread of its own: true when it returned by itself. A read
// stuck opening one of fifos is freed (a writer comes and goes) so that a
// broken reader fails the test instead of holding it.
bool ReturnsByItself(const std::function<void()>& read, const std::vector<std::string>& fifos) {
  std::future<void> done = std::async(std::launch::async, read);
  if (done.wait_for(kHang) == std::future_status::ready) return true;
  while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    for (const std::string& fifo : fifos) {
      const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
    }
  }
  return false;
}

TEST(NonRegularFilesTest, TheJournalAndTheHistoryPassOverWhatIsNoRegularFile) {
  testing::TempDir dir;
  const std::string folder = dir.Path().string();
  UpdateJournal journal(folder);
  JournalEntry entry;
  entry.modelIndex = kModelTz3k;
  entry.model = "Tz3k";
  entry.serial = "TK-1";
  ASSERT_EQ(journal.Begin(&entry), 1);
  journal.LetGo(entry);
  std::filesystem::create_directories(dir.File("history"));
  std::filesystem::create_directories(dir.File("journal/folder.json"));
  const std::vector<std::string> fifos = {dir.File("journal/fifo.json"),
                                          dir.File("history/fifo.settings.txt")};
  for (const std::string& fifo : fifos)
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << fifo;
  std::filesystem::create_symlink(fifos[0], dir.File("journal/link.json"));
  const std::string settings = dir.File("Tz3k.settings.txt");
  testing::WriteFileBytes(settings, "type=\"Tz3k\"\r\nname=\"FIELD01\"\r\n");

  std::vector<std::string> unreadable;
  std::vector<JournalEntry> open;
  std::vector<JournalEntry> history;
  int kept = 0;
  EXPECT_TRUE(ReturnsByItself(
      [&] {
        open = journal.OpenEntries(&unreadable);
        history = UpdateHistory(folder, "", 0, &unreadable);
        kept = KeepEarlierSettings(Disk(), folder, settings);
      },
      fifos));
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].id, entry.id);
  EXPECT_EQ(history.size(), 1u);
  EXPECT_TRUE(unreadable.empty());
  EXPECT_EQ(kept, 1);
}

}  // namespace
}  // namespace vorobsl
