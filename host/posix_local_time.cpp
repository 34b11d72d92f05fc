// Local time on POSIX: the TZ rules of the C library.
#include <time.h>

#include "host/local_time.h"

namespace vorobsl {

bool HostLocalTime(std::time_t when, std::tm* local) {
  return localtime_r(&when, local) != nullptr;
}

bool HostUtcTime(std::time_t when, std::tm* utc) {
  return gmtime_r(&when, utc) != nullptr;
}

}  // namespace vorobsl
