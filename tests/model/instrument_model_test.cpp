#include "model/instrument_model.h"

#include <gtest/gtest.h>

namespace vorobsl {
namespace {

TEST(InstrumentModelTest, FindsCodesExactly) {
  EXPECT_EQ(FindInstrumentModelCode("TZ3K"), kModelTz3k);
  EXPECT_EQ(FindInstrumentModelCode("TZ30"), kModelTz30);
  EXPECT_EQ(FindInstrumentModelCode("tz3k"), kModelUnknown);
  EXPECT_EQ(FindInstrumentModelCode("UNKNOWN"), kModelUnknown);
  EXPECT_STREQ(InstrumentModelAt(kModelTz3k).name, "Tz3k");
  EXPECT_STREQ(InstrumentModelAt(99).name, "UNKNOWN");
}

}  // namespace
}  // namespace vorobsl
