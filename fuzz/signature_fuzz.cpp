// Signature files and public keys as anyone could write them: the input is
// read as a signature of one small firmware file, checked against the key
// that signed the seeds (corpus/signature, made with minisign; its secret half
// was thrown away), and as a public-key file. Whatever it holds, the verdict
// is one the reader can tell apart and explain.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/require.h"
#include "signature/minisign.h"

using namespace vorobsl;
using vorobsl::fuzz::Require;

namespace {

constexpr std::string_view kFile = "@CC00\n31 40 00 0A\n@FFFE\n00 CC\nq\n";
constexpr std::string_view kSeedKey =
    "untrusted comment: minisign public key C5CB738A1DE5C9CD\n"
    "RWTNyeUdinPLxeeYjpqcOQ6JVNXASlGYMgELJuN9e083woh5rDsknxXA\n";

bool IsKeyId(const std::string& text) {
  return !text.empty() && text.size() <= 16 &&
         text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string problem;
  static const SigningKey seedKey = *ParsePublicKey(kSeedKey, &problem);

  const SignatureCheck check = CheckSignature(kFile, input, {seedKey});
  Require(check.verdict != SignatureVerdict::kUnsigned, "a signature file is never no signature");
  if (check.verdict == SignatureVerdict::kMalformed) {
    Require(!check.problem.empty() && check.keyId.empty(), "a malformed signature says why");
  } else {
    Require(check.problem.empty() && IsKeyId(check.keyId), "a readable signature names its key");
  }
  if (check.verdict == SignatureVerdict::kGood) {
    Require(check.keyId == KeyIdText(seedKey.id), "only the trusted key signs");
  }

  problem.clear();
  if (ParsePublicKey(input, &problem)) {
    Require(problem.empty(), "a key read has no problem");
  } else {
    Require(!problem.empty(), "a key refused says why");
  }
  return 0;
}
