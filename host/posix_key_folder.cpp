// The trusted keys' folder on POSIX: the system's configuration.
#include "host/key_folder.h"

namespace vorobsl {

std::string TrustedKeysFolder() {
  return "/etc/vorobsl/keys";
}

}  // namespace vorobsl
