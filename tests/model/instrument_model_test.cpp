/*
 * Checks the instrument model table through its two lookups: FindInstrumentModelCode turns an
 * identification code into a model index, and InstrumentModelAt turns an index into the row
 * holding the model's name, restart delay, step flags and minimum updatable version. The second
 * test compares every one of the kInstrumentModelRows rows, field by field, against a copy written
 * out here.
 */
#include "model/instrument_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorobsl {
namespace {

TEST(InstrumentModelTest, FindsCodesExactly) {
  EXPECT_EQ(FindInstrumentModelCode("TZ3K"), kModelTz3k);
  EXPECT_EQ(FindInstrumentModelCode("TZ30"), kModelTz30);
  // The code match is case-sensitive, so the lowercase form of a known code finds no model; the
  // code of row 0 itself also gives kModelUnknown.
  EXPECT_EQ(FindInstrumentModelCode("tz3k"), kModelUnknown);
  EXPECT_EQ(FindInstrumentModelCode("UNKNOWN"), kModelUnknown);
  EXPECT_STREQ(InstrumentModelAt(kModelTz3k).name, "Tz3k");
  // An index past the end of the table still returns a usable row, the one named "UNKNOWN".
  EXPECT_STREQ(InstrumentModelAt(99).name, "UNKNOWN");
}

// The instrument model table as the instruments' documentation gives it,
// written down here again: a wrong row fails this test, not only the updates
// of that model.
TEST(InstrumentModelTest, EveryRowIsAsDocumented) {
  // The seven int fields follow the order of the seven flags compared below, so a column moved
  // here must move there too.
  struct Row {
    const char* code;
    const char* name;
    uint32_t restartDelayMs;
    int save, erase, battery, login, clock, postInit, wipes;
    int32_t minimumVersion;  // kAnyVersion: always updatable, kNoVersion: never
  };
  // clang-format off
  const Row rows[kInstrumentModelRows] = {
      {"UNKNOWN",  "UNKNOWN",          0,    0, 0, 0, 0, 0, 0, 0, kNoVersion},
      {"TZ3",      "Tz3",              1000, 1, 0, 1, 0, 1, 1, 1, kNoVersion},
      {"TZ3K",     "Tz3k",             1000, 1, 0, 1, 0, 1, 1, 1, kAnyVersion},
      {"TZ30",     "Tz30",             6000, 1, 1, 1, 0, 1, 1, 1, 103},
      {"VS",       "Relaymaster",      6000, 1, 1, 1, 0, 0, 1, 1, 105},
      {"WM",       "Webmarshal",       4000, 1, 1, 0, 0, 0, 1, 1, kNoVersion},
      {"HYGRL",    "Hygrometer L",     8500, 1, 0, 0, 1, 0, 0, 0, 118},
      {"TC",       "TC3 Max",          7000, 1, 1, 1, 0, 1, 0, 1, kAnyVersion},
      {"LM09",     "LuxMeter LM-9",    2000, 1, 1, 1, 0, 1, 0, 1, kNoVersion},
      {"ST",       "Stoma Gauge 40",   7000, 1, 1, 1, 0, 1, 0, 1, kAnyVersion},
      {"Solum-TE", "Solum-TE",         1000, 0, 0, 0, 0, 0, 0, 0, kAnyVersion},
      {"ISVX",     "Isotherm VX",      2000, 1, 1, 0, 0, 1, 0, 1, kAnyVersion},
      {"HM3",      "Hygrometer Mk 3B", 2000, 1, 0, 0, 1, 0, 0, 0, 351},
      {"SCD",      "Solum Comm Dev",   7000, 0, 0, 1, 0, 0, 0, 0, kAnyVersion},
  };
  // clang-format on
  for (int i = 0; i < kInstrumentModelRows; ++i) {
    const Row& want = rows[i];
    const InstrumentModelRow& row = InstrumentModelAt(i);
    // Names the model in any failure, since the loop index alone would not say which row broke.
    SCOPED_TRACE(want.name);
    EXPECT_STREQ(row.code, want.code);
    EXPECT_STREQ(row.name, want.name);
    EXPECT_EQ(row.restartDelayMs, want.restartDelayMs);
    // Packing the seven flags into vectors reports all of them at once when one differs, rather
    // than one failure line per flag.
    EXPECT_EQ((std::vector<int>{row.saveSettings, row.eraseData, row.checkBattery, row.serviceLogin,
                                row.setClock, row.postInit, row.updateErasesData}),
              (std::vector<int>{want.save, want.erase, want.battery, want.login, want.clock,
                                want.postInit, want.wipes}));
    EXPECT_EQ(row.minimumVersion, want.minimumVersion);
  }
}

}  // namespace
}  // namespace vorobsl
