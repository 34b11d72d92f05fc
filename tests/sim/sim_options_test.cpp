// The simulator's command line: every option in both spellings, and the
// mistakes it refuses with a reason.
#include "sim/sim_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorobsl::sim {
namespace {

ParseOutcome Parse(std::vector<const char*> arguments, SimOptions* options, std::string* error) {
  arguments.insert(arguments.begin(), "vorobsl-sim");
  return ParseSimOptions(static_cast<int>(arguments.size()), arguments.data(), options, error);
}

TEST(SimOptionsTest, ReadsEveryOption) {
  SimOptions options;
  std::string error;
  ASSERT_EQ(Parse({"--model=hygrometer l", "--version", "1.19", "--state", "active-bootloader",
                   "--battery", "9", "--fault", "drop=erase", "--fault=echo", "--fault", "corrupt",
                   "--wire-speed", "--link", "/tmp/tz", "--state-file=s.txt", "--trace"},
                  &options, &error),
            ParseOutcome::kRun)
      << error;
  EXPECT_EQ(options.model, FindSimModel("Hygrometer L"));
  EXPECT_EQ(options.version, "1.19");
  EXPECT_EQ(options.state, SimMode::kActiveBootloader);
  EXPECT_EQ(options.battery, 9);
  EXPECT_EQ(options.faults.dropPhase, DropPhase::kErase);
  EXPECT_TRUE(options.faults.echo);
  EXPECT_EQ(options.faults.corruptWriteFrame, 1u);
  EXPECT_TRUE(options.wireSpeed);
  EXPECT_EQ(TimingFor(options).byteMicros, WireTiming().byteMicros);
  EXPECT_EQ(options.link, "/tmp/tz");
  EXPECT_EQ(options.stateFile, "s.txt");
  EXPECT_TRUE(options.trace);

  SimOptions plain;
  ASSERT_EQ(Parse({"--model", "TZ3K"}, &plain, &error), ParseOutcome::kRun);
  EXPECT_EQ(plain.state, SimMode::kApp);
  EXPECT_EQ(TimingFor(plain).byteMicros, 0u);
  EXPECT_EQ(Parse({"--help"}, &plain, &error), ParseOutcome::kHelp);
}

TEST(SimOptionsTest, RefusesMistakesWithAReason) {
  const std::vector<std::vector<const char*>> cases = {
      {},
      {"--model", "Tz4k"},
      {"--model"},
      {"--model", "Tz3k", "--version", "2.4"},
      {"--model", "Tz3k", "--battery", "101"},
      {"--model", "Tz3k", "--state", "asleep"},
      {"--model", "Tz3k", "--fault", "gremlins"},
      {"--model", "Tz3k", "--fault", "drop=later"},
      {"--model", "Tz3k", "--fault", "corrupt=0"},
      {"--model", "Tz3k", "--fault", "echo=2"},
      {"--model", "Tz3k", "--frobnicate", "x"},
  };
  for (const auto& arguments : cases) {
    SimOptions options;
    std::string error;
    EXPECT_EQ(Parse(arguments, &options, &error), ParseOutcome::kError)
        << (arguments.empty() ? "" : arguments.back());
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace vorobsl::sim
