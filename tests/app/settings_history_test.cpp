#include "app/settings_history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/temp_dir.h"

namespace vorobsl {
namespace {

// Every settings <model>.settings.txt held before a save replaced it stays in
// history: two different files of one instrument written in the same second
// get a copy each, and a file history already holds is not copied again.
TEST(SettingsHistoryTest, EarlierSettingsAreKeptOnceEachWithoutOverwriting) {
  namespace fs = std::filesystem;
  testing::TempDir dir;
  const std::string folder = dir.Path().string();
  const std::string path = dir.File("Tz3k.settings.txt");
  const fs::file_time_type sameSecond = fs::file_time_type::clock::now();
  const std::set<std::string> texts = {"type=\"Tz3k\"\r\nname=\"FIRST\"\r\n",
                                       "type=\"Tz3k\"\r\nname=\"SECOND\"\r\n"};
  for (const std::string& text : texts) {
    for (int again = 0; again < 2; ++again) {
      testing::WriteFileBytes(path, text);
      fs::last_write_time(path, sameSecond);
      EXPECT_EQ(KeepEarlierSettings(Disk(), folder, path), 1);
    }
  }
  std::set<std::string> kept;
  for (const fs::directory_entry& copy : fs::directory_iterator(dir.File("history")))
    kept.insert(testing::ReadFileBytes(copy.path().string()));
  EXPECT_EQ(kept, texts);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.File("history")), fs::directory_iterator()),
            2);
}

}  // namespace
}  // namespace vorobsl
