// Local time on Windows: the C runtime's time-zone rules.
#include <time.h>

#include "host/local_time.h"

namespace vorobsl {

bool HostLocalTime(std::time_t when, std::tm* local) {
  return localtime_s(local, &when) == 0;
}

bool HostUtcTime(std::time_t when, std::tm* utc) {
  return gmtime_s(utc, &when) == 0;
}

}  // namespace vorobsl
