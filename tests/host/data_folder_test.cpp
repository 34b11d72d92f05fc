/*
 * Checks where DataFolder puts the program's data: under XDG_DATA_HOME when it is set, otherwise
 * under HOME/.local/share, ending in Halvern/VoroBSL, and the folder is created. ScopedEnv changes
 * an environment variable for one scope. When the scope ends, it puts the old value back or
 * removes the variable.
 */
#include "host/data_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/environment.h"
#include "tests/support/temp_dir.h"

namespace vorobsl {
namespace {

using testing::TempDir;

// Sets an environment variable for the life of the scope.
class ScopedEnv {
 public:
  // Whether the variable existed is kept apart from its text, so a missing variable is removed
  // again rather than set. The old text is copied because the string getenv returns may change
  // once the variable is set.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    testing::SetEnvironment(name, value);
  }
  // name_ keeps the caller's pointer, not a copy, so the name must outlive the object; the string
  // literals used here do.
  ~ScopedEnv() { testing::SetEnvironment(name_, had_ ? old_.c_str() : nullptr); }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(DataFolderTest, FollowsXdgDataHomeThenHome) {
  TempDir dir;
  {
    ScopedEnv data("XDG_DATA_HOME", dir.File("data").c_str());
    EXPECT_EQ(DataFolder(), dir.File("data/Halvern/VoroBSL"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("data/Halvern/VoroBSL")));
  }
  // Passing nullptr removes XDG_DATA_HOME, so DataFolder must fall back to HOME. Destruction runs
  // in reverse order, so HOME is restored before XDG_DATA_HOME.
  ScopedEnv data("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", dir.File("home").c_str());
  EXPECT_EQ(DataFolder(), dir.File("home/.local/share/Halvern/VoroBSL"));
}

}  // namespace
}  // namespace vorobsl
