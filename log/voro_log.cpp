/*
 * Writes timestamped diagnostic lines to one file and filters them by a level set at construction
 * and changeable later through SetLevel. The constructor fixes the path, level and clock, and may
 * delete an old file. Write checks the level, stamps the line with the clock's local time and
 * appends it, opening and closing the file for that line. FileSize reports how far the file has
 * grown.
 */
#include "log/voro_log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "host/local_time.h"

namespace vorobsl {

namespace {

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

VoroLog::VoroLog(const char* path, uint32_t level, bool truncate, HostClock& clock)
    : path_(path != nullptr ? path : "error.txt"),
      clock_(clock),
      level_(IsLevel(level) ? level : kErrors) {
  // Only construction deletes the file; every later line appends.
  if (truncate) std::remove(path_.c_str());
}

bool VoroLog::IsLevel(uint32_t level) {
  return level == kSilent || level == kErrors || level == kMilestones || level == kVerbose ||
         level == kTraces;
}

bool VoroLog::SetLevel(uint32_t level) {
  if (!IsLevel(level)) return false;
  level_ = level;
  return true;
}

long VoroLog::FileSize() const {
  std::FILE* file = std::fopen(path_.c_str(), "rb");
  if (file == nullptr) return -errno;
  std::fflush(file);
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  const int error = errno;
  std::fclose(file);
  return size < 0 ? -error : size;
}

const VoroLog& SilentLog() {
  // No file either, should a line of level 0 ever come.
  static const VoroLog silent("", VoroLog::kSilent, false);
  return silent;
}

int VoroLog::Write(uint32_t level, const char* module, const char* format, ...) const {
  // Higher numbers are more detailed: a log at kMilestones (10) writes levels 1 and 10 but not 30.
  if (level_ < level) return 0;
  std::FILE* file = std::fopen(path_.c_str(), "ab");
  // A file that cannot be opened drops the line silently, and the call returns 0.
  if (file == nullptr) return 0;

  const std::time_t now = clock_.CalendarTime();
  std::tm local{};
  HostLocalTime(now, &local);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%d %s %d %d:%02d:%02d", local.tm_mday, kMonths[local.tm_mon],
                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);

  int written =
      std::fprintf(file, "%s - %s%s: ", stamp, tag_.c_str(), module != nullptr ? module : "");
  std::va_list args;
  va_start(args, format);
  written += std::vfprintf(file, format, args);
  va_end(args);
  written += std::fprintf(file, "\r\n");
  std::fclose(file);
  return written;
}

}  // namespace vorobsl
