// Local time on POSIX: the TZ rules of the C library.
#include <time.h>

#include "host/clock.h"
#include "host/local_time.h"

namespace vorobsl {

bool HostLocalTime(std::time_t when, std::tm* local) {
  return localtime_r(&when, local) != nullptr;
}

long HostUtcOffset() {
  const std::time_t now = HostCalendarTime();
  std::tm local{};
  HostLocalTime(now, &local);
  std::tm utc{};
  gmtime_r(&now, &utc);
  utc.tm_isdst = 0;  // read the UTC fields back as local standard time
  const std::time_t asLocal = mktime(&utc);
  return static_cast<long>(now - asLocal) + (local.tm_isdst > 0 ? 3600 : 0);
}

}  // namespace vorobsl
