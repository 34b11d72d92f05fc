/*
 * Orders names so that digit runs compare by value and all other characters compare one by one,
 * and sorts port records by name that way.
 */
#include "serial/natural_order.h"

#include <algorithm>
#include <cctype>

namespace vorobsl {

bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) &&
        std::isdigit(static_cast<unsigned char>(b[j]))) {
      size_t endA = i;
      size_t endB = j;
      while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA])))
        ++endA;
      while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB])))
        ++endB;
      const std::string numberA = a.substr(i, endA - i);
      const std::string numberB = b.substr(j, endB - j);
      // A shorter digit run is the smaller one, so "2" comes before "10"; runs of equal length
      // compare as text. A leading zero counts toward the length, so "2" comes before "02".
      if (numberA.size() != numberB.size()) return numberA.size() < numberB.size();
      if (numberA != numberB) return numberA < numberB;
      i = endA;
      j = endB;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j];
    ++i;
    ++j;
  }
  // When one name runs out first, the shorter remainder wins: "ttyS" comes before "ttyS1".
  return a.size() - i < b.size() - j;
}

void SortNaturally(std::vector<PortCandidate>* ports) {
  std::stable_sort(
      ports->begin(), ports->end(),
      [](const PortCandidate& a, const PortCandidate& b) { return NaturalLess(a.name, b.name); });
}

}  // namespace vorobsl
