// Bytes written as numbers, as a protocol's tables give them ({255, 250, 44}),
// in the string a port or a link carries.
#pragma once

#include <initializer_list>
#include <string>

namespace vorobsl::testing {

inline std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (const int v : values)
    out.push_back(static_cast<char>(v));
  return out;
}

}  // namespace vorobsl::testing
