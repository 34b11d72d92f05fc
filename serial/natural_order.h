// The order people expect port names in: "ttyS2" before "ttyS10", "COM2" before "COM10".
#pragma once

#include <string>
#include <vector>

#include "serial/port_source.h"

namespace vorobsl {

// Digit runs compare as numbers, everything else character by character.
bool NaturalLess(const std::string& a, const std::string& b);
// Ports in the natural order of their names; ports of one name keep theirs.
void SortNaturally(std::vector<PortCandidate>* ports);

}  // namespace vorobsl
