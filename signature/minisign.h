// Detached minisign signatures of firmware files: the public-key and
// signature file formats, and their check (Ed25519 and BLAKE2b-512 by
// libgcrypt; only the text formats are read here).
//
// A signature file FILE.minisig holds four lines: an untrusted comment; the
// signature (algorithm "ED" for a BLAKE2b-512 prehash of the file, or the
// legacy "Ed" over the file itself, the signer's key ID, 64 signature bytes);
// a trusted comment; and the global signature over the signature bytes and
// the trusted comment, so that the comment cannot be changed either.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorobsl {

// An Ed25519 public key and the ID minisign gives it.
struct SigningKey {
  std::array<uint8_t, 8> id{};
  std::array<uint8_t, 32> key{};
};

// The key from a minisign public-key file's text (an untrusted comment line,
// then the key line) or from the key line alone; nothing when it is none,
// with what is wrong in *problem.
std::optional<SigningKey> ParsePublicKey(std::string_view text, std::string* problem);

// The key ID as minisign shows it: up to 16 upper-case hex digits.
std::string KeyIdText(const std::array<uint8_t, 8>& id);

enum class SignatureVerdict {
  kGood,            // a trusted key signed this file and this trusted comment
  kUnsigned,        // no signature file beside it
  kMalformed,       // the signature file is no minisign signature (problem says why)
  kUnknownKey,      // signed by a key that is not trusted
  kFileChanged,     // the file is not the one that was signed
  kCommentChanged,  // the trusted comment is not the one that was signed
};

struct SignatureCheck {
  SignatureVerdict verdict = SignatureVerdict::kUnsigned;
  std::string keyId;           // the signer's, once the signature could be read
  std::string trustedComment;  // as the signature file says it; vouched for only when kGood
  std::string problem;         // kMalformed: what is wrong with the signature file
};

// Checks signature (a signature file's text) against the file's bytes and the trusted keys.
SignatureCheck CheckSignature(std::string_view file, std::string_view signature,
                              const std::vector<SigningKey>& trusted);

}  // namespace vorobsl
