#include "host/local_time.h"

#include "host/clock.h"

namespace vorobsl {

long HostUtcOffset() {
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
