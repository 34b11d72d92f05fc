// The watch on a folder of port links, as the tests and udev make them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/station/port_watch.h"
#include "tests/support/temp_dir.h"

namespace vorobsl {
namespace {

namespace fs = std::filesystem;

TEST(LinuxPortWatchTest, LinksThatLeadSomewhereArePortsAndAReplugIsCounted) {
  testing::TempDir dir;
  const std::string folder = dir.File("by-id");
  // The folder comes later, as udev makes it with the first adapter.
  const std::unique_ptr<PortWatch> watch = MakeSystemPortWatch(folder);
  EXPECT_TRUE(watch->Ports().empty());
  fs::create_directory(folder);
  testing::WriteFileBytes(dir.File("tty1"), "");
  testing::WriteFileBytes(dir.File("tty2"), "");
  fs::create_symlink(dir.File("tty2"), folder + "/b");
  fs::create_symlink(dir.File("tty1"), folder + "/a");
  fs::create_symlink(dir.File("gone"), folder + "/dangling");
  testing::WriteFileBytes(folder + "/not-a-link", "");
  EXPECT_EQ(watch->Ports(), (std::vector<WatchedPort>{{folder + "/a", dir.File("tty1"), 0},
                                                      {folder + "/b", dir.File("tty2"), 0}}));

  // Unplugged and plugged in again before the next look: only the events tell.
  fs::remove(folder + "/a");
  fs::create_symlink(dir.File("tty1"), folder + "/a");
  while (!watch->Wait(60000)) {
  }
  EXPECT_EQ(watch->Ports(), (std::vector<WatchedPort>{{folder + "/a", dir.File("tty1"), 1},
                                                      {folder + "/b", dir.File("tty2"), 0}}));
}

}  // namespace
}  // namespace vorobsl
