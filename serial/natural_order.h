// The order people expect port names in: "ttyS2" before "ttyS10", "COM2" before "COM10".
#pragma once

#include <string>

namespace vorobsl {

// Digit runs compare as numbers, everything else character by character.
bool NaturalLess(const std::string& a, const std::string& b);

}  // namespace vorobsl
