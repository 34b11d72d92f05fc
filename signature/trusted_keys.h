// Which keys a firmware file may be signed by, and the check of a file on
// disk against the signature file beside it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "signature/minisign.h"

namespace vorobsl {

// What a front end decides about signatures.
struct SignaturePolicy {
  std::string keysFolder;             // every *.pub in it is trusted; empty: none
  std::vector<std::string> keyFiles;  // more minisign public-key files
  bool requireSigned = false;         // an unsigned file is refused
};

// The maker's public-key file (signature/maker.pub) as built into the programs.
std::string_view MakerKeyText();
// Its key.
SigningKey MakerKey();

// The maker's key, then the folder's keys (a folder that is not there holds
// none), then the key files: 1, or kBadKeyFile with the file and what is wrong
// with it in *problem (a key file that cannot be read is one).
int LoadTrustedKeys(const SignaturePolicy& policy, std::vector<SigningKey>* keys,
                    std::string* problem);

// Where the signature of the firmware file at path is: path + ".minisig".
std::string SignatureFileOf(const std::string& path);

// Checks file (the bytes of the file at path) against its signature file:
// kUnsigned when there is none; kMalformed when it cannot be read.
SignatureCheck CheckFileSignature(std::string_view file, const std::string& path,
                                  const std::vector<SigningKey>& trusted);

}  // namespace vorobsl
