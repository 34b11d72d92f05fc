// A link on a scripted line, with the three radio values to read into or
// write from.
#pragma once

#include <cstdint>

#include "tests/protocol/logger/link_fixture.h"

namespace vorobsl {

class RadioTest : public LinkTest {
 protected:
  int32_t channel_ = -1;
  int32_t subChannel_ = -1;
  char version_[9] = "none";
};

}  // namespace vorobsl
