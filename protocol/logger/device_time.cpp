/*
 * Sets a logger's clock from the PC's local time with two commands, "set -t" for the time and "set
 * -d" for the date; only the date decides the result. The local time is read once, so both
 * commands describe the same instant.
 */
#include "protocol/logger/device_time.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "host/local_time.h"
#include "host/result_codes.h"
#include "log/voro_log.h"
#include "protocol/logger/answer_text.h"
#include "protocol/logger/device_command.h"

namespace vorobsl {

namespace {

constexpr uint32_t kClockTimeoutMs = 1000;
constexpr std::time_t kSecondsTo2000 = 946684800;  // 1970-01-01 to 2000-01-01

}  // namespace

int DeviceTime(Solum_Protocol* link, int32_t* seconds, int mode) {
  if (link == nullptr || seconds == nullptr) return kMissingArgument;
  // Only writing the current time is accepted, and *seconds must be 0 on entry.
  if (mode != kWriteToLogger || *seconds != 0) return kOutOfRange;
  if ((link->settings.capabilities & kCapClock) == 0) {
    *seconds = -1;
    return kNotSupported;
  }
  const VoroLog& log = link->log;
  const uint32_t start = link->context.clock.Milliseconds();
  const std::time_t now = link->context.clock.CalendarTime();
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || !HostLocalTime(now, &local)) {
    log.Write(VoroLog::kErrors, link->name, "DeviceTime failed to get system time with error %d",
              errno);
    return kNotUnderstood;
  }
  *seconds = static_cast<int32_t>(now + HostUtcOffset(now) - kSecondsTo2000);
  // Older firmware confirms with its prompt instead of "OK", so for it the prompt also counts as
  // success.
  const bool olderFirmware = !link->settings.newFirmware;

  char command[48];
  std::snprintf(command, sizeof command, "set -t %d:%d:%d\r", local.tm_hour, local.tm_min,
                local.tm_sec);
  CommandAnswer<48> answer;
  // The time's own outcome is only logged: the date decides.
  if (Ask(link, command, '>', kClockTimeoutMs, &answer) > 0 &&
      (Contains(answer.text, "OK") || (olderFirmware && Contains(answer.text, "\r>")))) {
    log.Write(VoroLog::kVerbose, link->name, "DeviceTime set device time to %d:%02d:%02d (%u ms)",
              local.tm_hour, local.tm_min, local.tm_sec, answer.elapsedMs);
  }

  const int year = local.tm_year + 1900;
  const int month = local.tm_mon + 1;
  // Fields are unpadded: month 3 is sent as 3.
  std::snprintf(command, sizeof command, "set -d %d-%d-%d\r", year, month, local.tm_mday);
  // Reuses answer; Ask resets its size to 48 first.
  int result = Ask(link, command, '>', kClockTimeoutMs, &answer);
  if (result > 0) {
    if (Contains(answer.text, "OK") || (olderFirmware && Contains(answer.text, ">"))) {
      log.Write(VoroLog::kVerbose, link->name, "DeviceTime set device date to %d-%d-%d (%u ms)",
                year, month, local.tm_mday, answer.elapsedMs);
      result = 1;
    } else {
      // An answer without a confirmation is a failure even though bytes were received.
      result = kNotUnderstood;
    }
  }
  if (result < 0) {
    log.Write(VoroLog::kErrors, link->name, "DeviceTime failed with error %d (%u ms)", result,
              link->context.clock.Milliseconds() - start);
  }
  return result;
}

}  // namespace vorobsl
