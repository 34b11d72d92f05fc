/*
 * Checks that HostUtcOffset gives the offset from UTC in seconds, positive east of it, for a
 * moment in the current zone, daylight saving included. ScopedTimeZone fixes the zone, and Set
 * switches it for each case, so a single loop runs all four zone strings.
 */
#include "host/local_time.h"

#include <gtest/gtest.h>

#include <ctime>

#include "tests/support/scoped_time_zone.h"

namespace vorobsl {
namespace {

TEST(HostUtcOffsetTest, FollowsTheZoneAndDaylightSaving) {
  testing::ScopedTimeZone zone("UTC");
  struct Case {
    const char* zone;
    std::time_t when;
    long offset;
  };
  const Case cases[] = {
      {"UTC", 1796036703, 0},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1796036703, 3600},  // November: standard time
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1783000000, 7200},  // July: daylight saving
      {"EST5EDT,M3.2.0,M11.1.0", 1783000000, -4 * 3600},
  };
  for (const Case& c : cases) {
    zone.Set(c.zone);
    // For the same July moment, the CET rule gives +7200 while EST5EDT gives -14400, so both signs
    // are covered.
    EXPECT_EQ(HostUtcOffset(c.when), c.offset) << c.zone;
  }
}

}  // namespace
}  // namespace vorobsl
