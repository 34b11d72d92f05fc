#include "host/local_time.h"

#include <mutex>

#include "host/clock.h"

namespace vorobsl {

long HostUtcOffset() {
  // Updates side by side set their instruments' clocks at once. The C
  // library guards its time zone state with a lock of its own, which the
  // thread sanitizer cannot see: one caller at a time here makes the order
  // plain to it, at no cost worth naming.
  static std::mutex timeZone;
  const std::lock_guard<std::mutex> hold(timeZone);
  const std::time_t now = HostCalendarTime();
  std::tm local{};
  HostLocalTime(now, &local);
  std::tm utc{};
  HostUtcTime(now, &utc);
  utc.tm_isdst = 0;  // read the UTC fields back as local standard time
  const std::time_t asLocal = std::mktime(&utc);
  return static_cast<long>(now - asLocal) + (local.tm_isdst > 0 ? 3600 : 0);
}

}  // namespace vorobsl
