/*
 * Names where the manual and third-party notices lie beside the programs.
 */
#include "host/documents.h"

namespace vorobsl {

std::string ManualOf(const std::string& program) {
  return "README.txt beside " + program + ".exe";
}

std::string ThirdPartyNotices() {
  return "THIRD-PARTY-NOTICES.txt beside the programs";
}

}  // namespace vorobsl
