// The simulator's command line: every option in both spellings, and the
// mistakes it refuses with a reason.
#include "sim/sim_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vorobsl::sim {
namespace {

// Nothing when the simulator is to run, else its exit status; what it said in *said.
std::optional<int> Parse(std::vector<const char*> arguments, SimOptions* options,
                         std::string* said) {
  // ParseSimOptions takes arguments shaped like main's argv, with the program name first, so one
  // is put in front.
  arguments.insert(arguments.begin(), "vorobsl-sim");
  std::ostringstream out;
  std::ostringstream err;
  // Both streams are captured; *said joins stdout then stderr, so help and version text, which go
  // to the caller as "error" below, are searched there too.
  const std::optional<int> status =
      ParseSimOptions(static_cast<int>(arguments.size()), arguments.data(), options, out, err);
  *said = out.str() + err.str();
  return status;
}

TEST(SimOptionsTest, ReadsEveryOption) {
  SimOptions options;
  std::string error;
  // Both spellings are mixed: "--name=value" and "--name value". --fault is given four times and
  // each one adds to the same fault set.
  ASSERT_EQ(Parse({"--model=hygrometer l", "--firmware-version", "1.19", "--state",
                   "active-bootloader", "--battery", "9", "--fault", "drop=erase", "--fault=echo",
                   "--fault", "corrupt", "--wire-speed", "--link", "/tmp/tz", "--state-file=s.txt",
                   "--trace", "--serial", "HL-7"},
                  &options, &error),
            std::nullopt)
      << error;
  // "hygrometer l" finds the same model as "Hygrometer L", so model names match whatever their
  // case; the pointers are compared.
  EXPECT_EQ(options.model, FindSimModel("Hygrometer L"));
  EXPECT_EQ(options.version, "1.19");
  EXPECT_EQ(options.state, SimMode::kActiveBootloader);
  EXPECT_EQ(options.battery, 9);
  EXPECT_EQ(options.faults.drop.phase, FaultPhase::kErase);
  EXPECT_TRUE(options.faults.echo);
  // "corrupt" with no value sets the corrupted write frame to 1, while "corrupt=0" is refused
  // below.
  EXPECT_EQ(options.faults.corruptWriteFrame, 1u);
  EXPECT_TRUE(options.wireSpeed);
  // --wire-speed makes TimingFor use the wire byte time; without it byteMicros is 0, as checked at
  // the end.
  EXPECT_EQ(TimingFor(options).byteMicros, WireTiming().byteMicros);
  EXPECT_EQ(options.link, "/tmp/tz");
  EXPECT_EQ(options.stateFile, "s.txt");
  EXPECT_TRUE(options.trace);
  EXPECT_EQ(options.serial, "HL-7");

  SimOptions later;
  // A second parse covers the fault kinds not used above; "restart-as=tz30" resolves without
  // regard to case, and "drop=cmd:get -w" keeps everything after "cmd:", including the space.
  ASSERT_EQ(Parse({"--model", "Tz3k", "--fault", "cut=restart", "--fault=refuse=vectors", "--fault",
                   "restart-as=tz30", "--fault", "drop=cmd:get -w"},
                  &later, &error),
            std::nullopt)
      << error;
  EXPECT_EQ(later.faults.cut.phase, FaultPhase::kRestart);
  EXPECT_EQ(later.faults.refusePhase, FaultPhase::kVectors);
  EXPECT_EQ(later.faults.restartAs, FindSimModel("Tz30"));
  EXPECT_EQ(later.faults.drop.word, "get -w");

  SimOptions plain;
  // Only --model is required, and the state then defaults to the application.
  ASSERT_EQ(Parse({"--model", "TZ3K"}, &plain, &error), std::nullopt);
  EXPECT_EQ(plain.state, SimMode::kApp);
  EXPECT_EQ(TimingFor(plain).byteMicros, 0u);
  // --help and --version succeed with status 0 even without --model.
  EXPECT_EQ(Parse({"--help"}, &plain, &error), 0);
  EXPECT_NE(error.find("--firmware-version X.YZ"), std::string::npos) << error;
  EXPECT_EQ(Parse({"--version"}, &plain, &error), 0);
  EXPECT_EQ(error, "vorobsl-sim " VOROBSL_VERSION "\n");
}

TEST(SimOptionsTest, RefusesMistakesWithAReason) {
  // Each line must give status 2. The cases are: no model, an unknown model, a missing value, a
  // version not in the X.YZ form, a repeated model, a battery over 100, an unknown state or fault,
  // a fault with a bad or missing value, an unknown option, and an incomplete or non-hexadecimal
  // "\x" escape.
  const std::vector<std::vector<const char*>> cases = {
      {},
      {"--model", "Tz4k"},
      {"--model"},
      {"--model", "Tz3k", "--firmware-version", "2.4"},
      {"--model", "Tz3k", "--link"},
      {"--model", "Tz3k", "--model", "Tz30"},
      {"--model", "Tz3k", "--battery", "101"},
      {"--model", "Tz3k", "--state", "asleep"},
      {"--model", "Tz3k", "--fault", "gremlins"},
      {"--model", "Tz3k", "--fault", "drop=later"},
      {"--model", "Tz3k", "--fault", "cut"},
      {"--model", "Tz3k", "--fault", "cut=cmd:"},
      {"--model", "Tz3k", "--fault", "refuse=restore"},
      {"--model", "Tz3k", "--fault", "restart-as=Tz4k"},
      {"--model", "Tz3k", "--fault", "corrupt=0"},
      {"--model", "Tz3k", "--fault", "echo=2"},
      {"--model", "Tz3k", "--frobnicate", "x"},
      {"--model", "Tz3k", "--name", "caf\\xE"},
      {"--model", "Tz3k", "--serial", "\\xZZ"},
  };
  for (const auto& arguments : cases) {
    SimOptions options;
    std::string error;
    EXPECT_EQ(Parse(arguments, &options, &error), 2) << (arguments.empty() ? "" : arguments.back());
    // rfind with position 0 succeeds only at the start, so this checks that the message begins
    // with the program's prefix.
    EXPECT_EQ(error.rfind("vorobsl-sim: ", 0), 0u) << error;
  }
}

// Instruments side by side each get a serial number of their own; a model
// that keeps none, or a number it would refuse, is said to be so.
TEST(SimOptionsTest, ANewInstrumentTakesTheSerialNumberGiven) {
  SimOptions options;
  // The options are filled in directly, without parsing, to test the preparation step on its own.
  options.model = FindSimModel("Tz3k");
  options.serial = "TK-000002";
  InstrumentState state;
  std::string error;
  ASSERT_TRUE(PrepareInstrumentState(options, &state, &error)) << error;
  EXPECT_EQ(state.settings.at("sn"), "TK-000002");
  // With no name given, "i" keeps the value FIELD01.
  EXPECT_EQ(state.settings.at("i"), "FIELD01");

  // The error names both the model and the value refused.
  options.serial = "TK-0000000000002";  // 16 characters
  EXPECT_FALSE(PrepareInstrumentState(options, &state, &error));
  EXPECT_EQ(error, "a Tz3k cannot hold the serial number \"TK-0000000000002\"");
  options.model = FindSimModel("Solum-TE");
  options.serial = "S-1";
  EXPECT_FALSE(PrepareInstrumentState(options, &state, &error));
}

// An instrument can be given a name and a serial number of any bytes, for
// the updater's tests of texts that are no UTF-8: "\xHH" on the command line.
TEST(SimOptionsTest, ANameAndASerialNumberOfAnyBytes) {
  struct Case {
    const char* given;
    std::string name;  // what the instrument holds; empty: refused
  };
  // "\\x" followed by two hexadecimal digits becomes that byte, and case does not matter. A
  // doubled backslash becomes one backslash, so the "x41" after it stays text. A lone backslash
  // before any other character is kept.
  const Case cases[] = {
      {"caf\\xE9", "caf\xe9"},
      {"\\xff\\x01\\x0a", "\xff\x01\n"},
      {"back\\\\x41", "back\\x41"},  // a backslash, then "x41"
      {"a\\b", "a\\b"},
      {"NINECHARS", ""},
  };
  for (const Case& c : cases) {
    SimOptions options;
    std::string said;
    // Every case parses; a refusal comes only when the state is prepared.
    ASSERT_EQ(Parse({"--model", "Tz3k", "--name", c.given, "--serial", c.given}, &options, &said),
              std::nullopt)
        << said;
    InstrumentState state;
    std::string error;
    EXPECT_EQ(PrepareInstrumentState(options, &state, &error), !c.name.empty()) << c.given;
    if (!c.name.empty()) {
      EXPECT_EQ(state.settings.at("i"), c.name);
      EXPECT_EQ(state.settings.at("sn"), c.name);
    }
  }
  SimOptions bench;
  std::string said;
  // Hygrometer L refuses even a one-character name, with the model and the name in the error.
  ASSERT_EQ(Parse({"--model", "Hygrometer L", "--name", "X"}, &bench, &said), std::nullopt);
  InstrumentState state;
  std::string error;
  EXPECT_FALSE(PrepareInstrumentState(bench, &state, &error));
  EXPECT_EQ(error, "a Hygrometer L cannot hold the name \"X\"");
  ASSERT_EQ(Parse({"--help"}, &bench, &said), 0);
  EXPECT_NE(said.find("--name TEXT"), std::string::npos) << said;
}

}  // namespace
}  // namespace vorobsl::sim
