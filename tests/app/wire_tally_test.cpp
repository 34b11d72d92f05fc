// The accounting behind the wire-time benchmark: what the updater logs at the
// end of an update against what the simulated instrument counted, in virtual
// time with the instrument's real timing.
#include <cstdio>
#include <string>

#include "tests/app/update_fixture.h"

namespace vorobsl {
namespace {

struct TallyCase;
void PrintTo(const TallyCase& c, std::ostream* out);

struct TallyCase {
  const char* model;
  const char* image;  // a firmware file for the model; empty: the built-in image
  const char* identity;
  // The image marked for this model as a built-in one would be, where a
  // file's name cannot carry it; -1: the name does.
  int modelIndex = -1;
};

void PrintTo(const TallyCase& c, std::ostream* out) {
  *out << c.model;
}

class WireTallyTest : public UpdateTest, public ::testing::WithParamInterface<TallyCase> {};

TEST_P(WireTallyTest, LoggedTrafficIsWhatTheInstrumentCountedAndTheBoundHolds) {
  const TallyCase& c = GetParam();
  if (c.image[0] != '\0') LoadImage(c.image, c.identity);
  if (c.modelIndex >= 0) {
    host_.modelIndex = c.modelIndex;
    updater_.TakeImage();
  }
  Connect(MakeInstrument(c.model));
  ExpectUpdatedTo(c.identity);

  const std::string log = LogText();
  const size_t at = log.find("Update took ");
  ASSERT_NE(at, std::string::npos) << log;
  unsigned long tookMs = 0;
  unsigned long long written = 0, read = 0, pausedMs = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + at,
                        "Update took %lu ms: %llu bytes to the instrument, %llu bytes from it, "
                        "%llu ms in the sequence's own pauses",
                        &tookMs, &written, &read, &pausedMs),
            4)
      << log.substr(at, 160);

  // Every byte either way is accounted for: none lost to a purge or a closed port.
  const sim::SimTally& tally = instrument_->Tally();
  EXPECT_EQ(written, tally.heard);
  EXPECT_EQ(read, tally.sent);
  // 9600 baud, 10 bits a character, one way at a time: no update can be quicker.
  const unsigned long long boundMs = (written + read) * 1000 / 960 + pausedMs + tally.workMs;
  EXPECT_GE(tookMs, boundMs);
  EXPECT_GT(pausedMs, 0u);
  EXPECT_GT(tally.workMs, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Families, WireTallyTest,
    ::testing::Values(TallyCase{"Tz3k", "", "TZ3K 2.04"},
                      // Radio guard times, the data erase.
                      TallyCase{"Tz30", "Tz30-1-14.txt", "TZ30 1.14"},
                      // The service login of a bench instrument.
                      TallyCase{"Hygrometer L", "HYGRL-1-21.txt", "HYGRL 1.21"},
                      // The SDI-12 commands' lead-in through the comm device.
                      TallyCase{"Solum-TE", "SolumTE-1-22.txt", "Solum-TE 1.22", kModelSolumTe}),
    [](const ::testing::TestParamInfo<TallyCase>& param) {
      std::string name = param.param.model;
      std::erase_if(name, [](char ch) { return ch == ' ' || ch == '-'; });
      return name;
    });

}  // namespace
}  // namespace vorobsl
