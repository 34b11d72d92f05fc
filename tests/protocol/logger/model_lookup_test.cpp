/*
 * Checks LookupInstrumentModel, which splits a "CODE major.minor" line, matches the code against a
 * table of models regardless of case, and fills an InstrumentModel record. The record gets the
 * table row's name, flags and restart delay, the parsed version, and a supported flag taken from
 * the row's minimum version. A record can be reused across lookups, because each lookup overwrites
 * it. Unknown, malformed and missing input give error codes instead of 1.
 */
#include "protocol/logger/model_lookup.h"

#include <gtest/gtest.h>

#include <string>

#include "host/result_codes.h"

namespace vorobsl {
namespace {

// Each row has its own threshold: TZ30 needs 1.03, VS 1.05, HYGRL 1.18 and HM3 3.51. TZ3, WM and
// LM09 stay unsupported even at 9.99. The input line is copied into versionLine unchanged.
TEST(ModelLookupTest, SupportedFollowsEachRowsThreshold) {
  struct Case {
    const char* line;
    int modelIndex;
    bool supported;
  };
  const Case cases[] = {
      {"TZ3K 2.04", kModelTz3k, true},
      {"tz3k 0.01", kModelTz3k, true},
      {"TZ30 1.02", kModelTz30, false},
      {"TZ30 1.03", kModelTz30, true},
      {"VS 1.04", kModelRelaymaster, false},
      {"VS 1.05", kModelRelaymaster, true},
      {"HYGRL 1.17", kModelHygrometerL, false},
      {"HYGRL 1.18", kModelHygrometerL, true},
      {"HM3 3.50", kModelHygrometerMk3B, false},
      {"HM3 3.51", kModelHygrometerMk3B, true},
      {"TZ3 9.99", kModelTz3, false},
      {"WM 9.99", kModelWebmarshal, false},
      {"LM09 9.99", kModelLuxMeter, false},
      {"Solum-TE 1.21", kModelSolumTe, true},
      {"solum-te 1.00", kModelSolumTe, true},
      {"SCD 0.01", kModelCommDevice, true},
      {"TC 1.00", kModelTc3Max, true},
      {"ST 1.00", kModelStomaGauge, true},
      {"ISVX 1.00", kModelIsothermVx, true},
  };
  for (const Case& c : cases) {
    InstrumentModel record{};
    EXPECT_EQ(LookupInstrumentModel(c.line, &record), 1) << c.line;
    EXPECT_EQ(record.modelIndex, c.modelIndex) << c.line;
    EXPECT_EQ(record.supported != 0, c.supported) << c.line;
    EXPECT_STREQ(record.versionLine, c.line);
  }
}

TEST(ModelLookupTest, CopiesTheRowIntoTheRecord) {
  InstrumentModel record{};
  ASSERT_EQ(LookupInstrumentModel("TZ30 1.13", &record), 1);
  EXPECT_STREQ(record.modelName, "Tz30");
  EXPECT_EQ(record.version, 113u);
  EXPECT_EQ(record.restartDelayMs, 6000u);
  EXPECT_EQ(record.saveSettings, 1);
  EXPECT_EQ(record.eraseData, 1);
  EXPECT_EQ(record.checkBattery, 1);
  EXPECT_EQ(record.serviceLogin, 0);
  EXPECT_EQ(record.setClock, 1);
  EXPECT_EQ(record.postInit, 1);

  // A second lookup into the same record replaces the Tz30 row's values with the hygrometer's,
  // including serviceLogin and the 8500 ms delay.
  ASSERT_EQ(LookupInstrumentModel("HYGRL 1.20", &record), 1);
  EXPECT_STREQ(record.modelName, "Hygrometer L");
  EXPECT_EQ(record.serviceLogin, 1);
  EXPECT_EQ(record.restartDelayMs, 8500u);
}

TEST(ModelLookupTest, UnknownAndUnreadableLines) {
  InstrumentModel record{};
  // An unknown code still fills the record as "UNKNOWN" and unsupported, but returns
  // kNotUnderstood.
  EXPECT_EQ(LookupInstrumentModel("XYZ 1.00", &record), kNotUnderstood);
  EXPECT_EQ(record.modelIndex, kModelUnknown);
  EXPECT_STREQ(record.modelName, "UNKNOWN");
  EXPECT_EQ(record.supported, 0);

  EXPECT_EQ(LookupInstrumentModel("TZ3K", &record), kNotUnderstood);  // no "."
  EXPECT_STREQ(record.modelName, "UNKNOWN");
  EXPECT_EQ(LookupInstrumentModel("TZ30 -1.05", &record), kNotUnderstood);
  EXPECT_EQ(record.supported, 0);
  // A line too short to split fails before any row is copied, so the name is empty but the line is
  // stored.
  EXPECT_EQ(LookupInstrumentModel("TZ3K .x", &record), kNotUnderstood);  // fewer than 3 fields
  EXPECT_STREQ(record.versionLine, "TZ3K .x");
  EXPECT_STREQ(record.modelName, "");

  // An empty line, a null line or a null record is refused with kMissingArgument.
  EXPECT_EQ(LookupInstrumentModel("", &record), kMissingArgument);
  EXPECT_EQ(LookupInstrumentModel(nullptr, &record), kMissingArgument);
  EXPECT_EQ(LookupInstrumentModel("TZ3K 2.04", nullptr), kMissingArgument);
}

TEST(ModelLookupTest, LongLinesAndCodesStayInsideTheRecord) {
  InstrumentModel record{};
  const std::string longCode(200, 'A');
  EXPECT_EQ(LookupInstrumentModel((longCode + " 1.00").c_str(), &record), kNotUnderstood);
  // versionLine keeps only the first 21 characters of an overlong line.
  EXPECT_EQ(std::string(record.versionLine), longCode.substr(0, 21));

  // Numbers beyond 32 bits are held at the largest version, not wrapped.
  EXPECT_EQ(LookupInstrumentModel("TZ30 99999999999.9", &record), 1);
  EXPECT_EQ(record.version, 2147483647u);
  EXPECT_EQ(record.supported, 1);
}

}  // namespace
}  // namespace vorobsl
