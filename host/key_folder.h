// Where the machine's administrator puts the public keys the updater trusts
// beside the maker's own, found the way this platform expects.
#pragma once

#include <string>

namespace vorobsl {

// /etc/vorobsl/keys on POSIX; the common application-data folder's
// Halvern\VoroBSL\keys on Windows. It need not exist.
std::string TrustedKeysFolder();

}  // namespace vorobsl
