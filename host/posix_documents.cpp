/*
 * Points the reader to the man page by program name and names no notices file on POSIX.
 */
#include "host/documents.h"

namespace vorobsl {

std::string ManualOf(const std::string& program) {
  return "man " + program;
}

std::string ThirdPartyNotices() {
  return "";
}

}  // namespace vorobsl
