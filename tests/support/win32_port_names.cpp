/*
 * Returns one fixed serial port under two spellings, ignoring the argument.
 */
#include "tests/support/port_names.h"

namespace vorobsl::testing {

std::pair<std::string, std::string> TwoNamesOfOnePort(const std::string&) {
  // The short name and its device-path form, differing in case too.
  return {"COM7", "\\\\.\\com7"};
}

}  // namespace vorobsl::testing
