// The local time zone: calendar fields of a moment, and the offset from UTC.
#pragma once

#include <ctime>

namespace vorobsl {

// The local calendar fields of when: false when they cannot be had.
bool HostLocalTime(std::time_t when, std::tm* local);
// The UTC calendar fields of when: false when they cannot be had.
bool HostUtcTime(std::time_t when, std::tm* utc);

// Local time minus UTC in seconds at when, daylight saving included.
long HostUtcOffset(std::time_t when);

}  // namespace vorobsl
