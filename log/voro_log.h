// VoroLog: the one diagnostic log every layer appends to.
//
// Each line is opened, appended and closed on its own, so whatever happened up
// to a crash or a pulled cable is on disk, and other programs can read the file
// while we run.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "host/clock.h"

namespace vorobsl {

class VoroLog {
 public:
  // Levels in use. A message is written when its level is at or below the log's.
  static constexpr uint32_t kSilent = 0;
  static constexpr uint32_t kErrors = 1;
  static constexpr uint32_t kMilestones = 10;
  static constexpr uint32_t kVerbose = 30;
  static constexpr uint32_t kTraces = 40;

  // A null path logs to "error.txt" in the current directory. A level that is
  // not one of the five above becomes kErrors. truncate deletes an existing file.
  // clock (not owned) stamps the lines: the engine's, whose time they tell.
  VoroLog(const char* path, uint32_t level, bool truncate, HostClock& clock = HostSystemClock());

  VoroLog(const VoroLog&) = delete;
  VoroLog& operator=(const VoroLog&) = delete;

  // False, and the level unchanged, for a level that is not one of the five.
  bool SetLevel(uint32_t level);
  uint32_t Level() const { return level_; }
  const std::string& Path() const { return path_; }
  // Marks every line with tag ("[ttyUSB0]") before its module, so the lines of
  // updates side by side in one file can be told apart. Empty: no mark.
  void SetTag(const std::string& tag) { tag_ = tag.empty() ? tag : tag + " "; }

  // True when a message of this level would be written: callers test it
  // before formatting anything costly.
  bool Enabled(uint32_t level) const { return level <= level_; }

  // Size of the file in bytes, or the negated errno when it cannot be opened.
  long FileSize() const;

  // printf-style (C99 conversions such as %zu on every platform, Windows too);
  // returns the characters written, 0 when nothing was written.
  int Write(uint32_t level, const char* module, const char* format, ...) const
      __attribute__((format(gnu_printf, 4, 5)));

 private:
  static bool IsLevel(uint32_t level);

  std::string path_;
  std::string tag_;
  HostClock& clock_;
  // The window's thread may change it while an update writes on its own.
  std::atomic<uint32_t> level_;
};

// The log of engine objects whose owner wants none: it writes nothing.
const VoroLog& SilentLog();

}  // namespace vorobsl
