#include "host/local_time.h"

#include <mutex>

namespace vorobsl {

long HostUtcOffset(std::time_t when) {
  // Updates side by side set their instruments' clocks at once. The C
  // library guards its time zone state with a lock of its own, which the
  // thread sanitizer cannot see: one caller at a time here makes the order
  // plain to it, at no cost worth naming.
  static std::mutex timeZone;
  const std::lock_guard<std::mutex> hold(timeZone);
  std::tm local{};
  HostLocalTime(when, &local);
  std::tm utc{};
  HostUtcTime(when, &utc);
  utc.tm_isdst = 0;  // read the UTC fields back as local standard time
  const std::time_t asLocal = std::mktime(&utc);
  return static_cast<long>(when - asLocal) + (local.tm_isdst > 0 ? 3600 : 0);
}

}  // namespace vorobsl
