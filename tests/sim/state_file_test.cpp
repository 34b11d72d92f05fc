// The state file keeps everything an interrupted update needs, and refuses
// what it does not understand.
#include "sim/state_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "sim/sim_options.h"
#include "tests/support/temp_dir.h"

namespace vorobsl::sim {
namespace {

using vorobsl::testing::TempDir;
using vorobsl::testing::WriteFileBytes;

TEST(StateFileTest, KeepsModeFlashSettingsAndCounters) {
  TempDir dir;
  InstrumentState state =
      MakeInstrumentState(*FindSimModel("Tz30"), "1.12", SimMode::kActiveBootloader, false);
  // The settings cover an empty value, inner spaces, leading and trailing spaces, and raw bytes,
  // to check that each round-trips unchanged.
  state.settings["i"] = "";
  state.settings["ports"] = "9 8 7 6 5";
  // The length 6 keeps the trailing NUL, which a plain C-string constructor would cut off.
  state.settings["sn"] = std::string("T\xe9\n\\x\0", 6);  // any bytes, a line end too
  state.settings["build"] = " spaced ";
  ASSERT_EQ(state.flash.EraseSegmentAt(0x1100), 2);
  const uint8_t code[] = {0x12, 0x34, 0x56, 0x78};
  ASSERT_TRUE(state.flash.Program(0xCC00, code, sizeof code));
  ASSERT_FALSE(state.flash.Program(0x2000, code, sizeof code));  // factory code there
  state.battery = 9;
  state.records = 17;

  std::string error;
  ASSERT_TRUE(SaveStateFile(state, dir.File("state"), &error)) << error;
  InstrumentState loaded;
  ASSERT_TRUE(LoadStateFile(dir.File("state"), &loaded, &error)) << error;
  EXPECT_EQ(loaded.model, state.model);
  EXPECT_EQ(loaded.version, "1.12");
  EXPECT_EQ(loaded.mode, SimMode::kActiveBootloader);
  EXPECT_EQ(loaded.settings, state.settings);
  EXPECT_EQ(loaded.battery, 9);
  EXPECT_EQ(loaded.records, 17u);
  EXPECT_TRUE(loaded.flash.WriteRefusedSinceErase());
  // Every flash byte is compared, erased and programmed alike. ASSERT stops at the first mismatch
  // instead of reporting one failure per byte.
  for (uint32_t a = 0; a < kFlashSize; ++a)
    ASSERT_EQ(loaded.flash.At(a), state.flash.At(a)) << a;
}

// Files written before values could hold any byte are read as ever.
TEST(StateFileTest, ReadsPlainSettingLines) {
  TempDir dir;
  // A plain "setting" line keeps the rest of the line as its value, spaces included. A
  // "setting-bytes" line gives the value as hexadecimal pairs, so 54 49 is read as "TI".
  WriteFileBytes(dir.File("state"),
                 "VoroBSL simulator state 1\nmodel Tz3k\nversion 2.03\nsetting i A B\n"
                 "setting-bytes sn 5449\n");
  InstrumentState state;
  std::string error;
  ASSERT_TRUE(LoadStateFile(dir.File("state"), &state, &error)) << error;
  EXPECT_EQ(state.settings.at("i"), "A B");
  EXPECT_EQ(state.settings.at("sn"), "TI");
}

TEST(StateFileTest, RefusesWhatItDoesNotUnderstand) {
  TempDir dir;
  const std::string head = "VoroBSL simulator state 1\nmodel Tz3k\nversion 2.03\n";
  // Each text must be refused. The cases are: a missing header line, an odd or non-hexadecimal
  // byte string, an unknown setting key in either form, an unknown mode, a battery over 100, flash
  // lines of the wrong shape, an unknown keyword, and a missing model or version.
  const std::string texts[] = {
      "model Tz3k\nversion 2.03\n",
      head + "setting-bytes i 6A6\n",
      head + "setting-bytes i 6Z\n",
      head + "setting-bytes lang 41\n",
      head + "mode sleeping\n",
      head + "battery 101\n",
      head + "setting lang 3\n",
      head + "flash 1100 00\n",
      head + "flash 1101 " + std::string(64, '0') + "\n",
      head + "colour blue\n",
      "VoroBSL simulator state 1\nversion 2.03\n",
      "VoroBSL simulator state 1\nmodel Tz3k\n",
  };
  for (const std::string& text : texts) {
    WriteFileBytes(dir.File("state"), text);
    InstrumentState state;
    std::string error;
    EXPECT_FALSE(LoadStateFile(dir.File("state"), &state, &error)) << text;
    EXPECT_FALSE(error.empty());
  }
  InstrumentState state;
  std::string error;
  // A file that does not exist is refused as well.
  EXPECT_FALSE(LoadStateFile(dir.File("missing"), &state, &error));
}

TEST(StateFileTest, AnExistingFileDecidesTheInstrumentButNotItsModel) {
  TempDir dir;
  const std::string path = dir.File("state");
  const char* argv[] = {"vorobsl-sim", "--model", "tz3k", "--state-file", path.c_str()};
  SimOptions options;
  std::string error;
  std::ostringstream said;
  // stdout and stderr share one stream here, so anything either one prints ends up in the failure
  // message.
  ASSERT_EQ(ParseSimOptions(5, argv, &options, said, said), std::nullopt) << said.str();

  // The saved mode and version differ from what the options alone would give, so the prepared
  // values show that the file takes precedence.
  InstrumentState state = MakeInstrumentState(*options.model, "2.01", SimMode::kBootloader, false);
  ASSERT_TRUE(SaveStateFile(state, path, &error));
  InstrumentState prepared;
  ASSERT_TRUE(PrepareInstrumentState(options, &prepared, &error)) << error;
  EXPECT_EQ(prepared.mode, SimMode::kBootloader);
  EXPECT_EQ(prepared.version, "2.01");

  options.model = FindSimModel("Tz30");
  // A model in the options that differs from the one in the file is refused, and the error names
  // the model the file holds.
  EXPECT_FALSE(PrepareInstrumentState(options, &prepared, &error));
  EXPECT_NE(error.find("holds a Tz3k"), std::string::npos) << error;
}

}  // namespace
}  // namespace vorobsl::sim
