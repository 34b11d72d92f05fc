#include "host/signals.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace vorobsl {
namespace {

// A closed terminal or pipe ends nothing; Ctrl-C is noted once.
TEST(SignalsTest, HangupAndBrokenPipeAreIgnoredAndCtrlCIsNoted) {
  HostCatchInterrupts();
  EXPECT_FALSE(HostTakeInterrupt());
  raise(SIGPIPE);
  raise(SIGHUP);
  raise(SIGINT);
  EXPECT_TRUE(HostTakeInterrupt());
  EXPECT_FALSE(HostTakeInterrupt());
}

}  // namespace
}  // namespace vorobsl
