/*
 * Reads minisign public keys and checks minisign signature files with libgcrypt. ParsePublicKey
 * decodes a key file's base64 line and keeps its 8-byte key ID and Ed25519 key. CheckSignature
 * parses the signature file's four lines, picks the trusted key whose ID matches, verifies the
 * file signature over the file itself or, for prehashed "ED" signatures, over its BLAKE2b-512
 * digest, then verifies the global signature over that signature followed by the trusted comment.
 * The verdict tells a malformed file, an unknown key, a changed file and a changed comment apart;
 * libgcrypt is started once, on first use.
 */
#include "signature/minisign.h"

#include <gcrypt.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <mutex>

namespace vorobsl {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
constexpr size_t kAlgorithmBytes = 2;
constexpr size_t kPublicKeyBytes = 42;  // "Ed", key ID, key
// Known only so a secret key given as a public key gets its own message.
constexpr size_t kSecretKeyBytes = 158;
constexpr size_t kSignatureBytes = 74;  // algorithm, key ID, signature
constexpr size_t kEd25519Bytes = 64;
constexpr size_t kBlake2bBytes = 64;

std::vector<std::string_view> Lines(std::string_view text) {
  // A final newline adds no empty line, blank lines inside are kept, and one trailing '\r' is
  // dropped; the views point into text, which must outlive them.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  // Anything else, '=' and the URL-safe '-' and '_' included, is rejected by the caller.
  return -1;
}

// Standard base64 with its padding, nothing else in it.
std::optional<std::vector<uint8_t>> Base64(std::string_view text) {
  // For example "TWE=": one pad, three values (19, 22, 4) give bytes 77 and 97 with 2 bits left
  // over, which are zero; bits shifted past 32 are lost, but only the low held bits are ever read.
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  while (padding < 2 && text[text.size() - 1 - padding] == '=')
    ++padding;
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int held = 0;
  for (size_t i = 0; i < text.size() - padding; ++i) {
    const int value = Base64Value(text[i]);
    if (value < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<uint32_t>(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes.push_back(static_cast<uint8_t>(bits >> held));
    }
  }
  // The bits the padding leaves over must be zero: one text per byte string.
  if ((bits & ((1u << held) - 1)) != 0) return std::nullopt;
  return bytes;
}

std::string Sized(std::string_view what, size_t got, size_t wanted) {
  // For example "its key is 40 bytes, not 42".
  return std::string(what) + " is " + std::to_string(got) + " bytes, not " + std::to_string(wanted);
}

// The line after an untrusted comment, or the only line there is.
std::optional<std::string_view> KeyLine(const std::vector<std::string_view>& lines) {
  if (lines.empty()) return std::nullopt;
  // A text with no untrusted comment is taken as the bare key line, so a key pasted alone also
  // parses; a comment line with nothing after it has no key.
  if (!lines[0].starts_with(kUntrusted)) return lines[0];
  if (lines.size() < 2) return std::nullopt;
  return lines[1];
}

void StartGcrypt() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Passing no version both checks the library and initialises it; INITIALIZATION_FINISHED must
    // come before other calls, and call_once keeps this to one thread, once.
    gcry_check_version(nullptr);
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  });
}

struct SexpRelease {
  void operator()(gcry_sexp_t sexp) const { gcry_sexp_release(sexp); }
};
using Sexp = std::unique_ptr<gcry_sexp, SexpRelease>;

Sexp Build(const char* format, auto... arguments) {
  gcry_sexp_t sexp = nullptr;
  // Any build error gives a null pointer for the caller to test; the deleter releases the
  // expression when it goes out of scope.
  if (gcry_sexp_build(&sexp, nullptr, format, arguments...) != 0) return nullptr;
  return Sexp(sexp);
}

bool Ed25519Verifies(const SigningKey& key, const uint8_t* signature, std::string_view message) {
  // The %b format takes an int length, so longer messages are refused rather than truncated.
  if (message.size() > INT_MAX) return false;
  StartGcrypt();
  const Sexp publicKey = Build("(public-key(ecc(curve Ed25519)(flags eddsa)(q %b)))",
                               static_cast<int>(key.key.size()), key.key.data());
  // The 64-byte signature splits into r, its first 32 bytes, and s, its last 32.
  const Sexp value = Build("(sig-val(eddsa(r %b)(s %b)))", 32, signature, 32, signature + 32);
  const Sexp data = Build("(data(flags eddsa)(hash-algo sha512)(value %b))",
                          static_cast<int>(message.size()), message.data());
  return publicKey && value && data &&
         gcry_pk_verify(value.get(), data.get(), publicKey.get()) == 0;
}

std::string Blake2b512(std::string_view bytes) {
  StartGcrypt();
  std::string digest(kBlake2bBytes, '\0');
  gcry_md_hash_buffer(GCRY_MD_BLAKE2B_512, digest.data(), bytes.data(), bytes.size());
  return digest;
}

SignatureCheck Malformed(std::string problem) {
  SignatureCheck check;
  check.verdict = SignatureVerdict::kMalformed;
  check.problem = std::move(problem);
  return check;
}

}  // namespace

std::optional<SigningKey> ParsePublicKey(std::string_view text, std::string* problem) {
  const std::optional<std::string_view> line = KeyLine(Lines(text));
  if (!line) {
    *problem = "it has no key line";
    return std::nullopt;
  }
  const std::optional<std::vector<uint8_t>> bytes = Base64(*line);
  if (!bytes) {
    *problem = "its key line is not base64";
    return std::nullopt;
  }
  // The secret-key size is checked before the general size test so it gets the clearer message.
  if (bytes->size() == kSecretKeyBytes) {
    *problem = "it is a secret key, not a public key";
    return std::nullopt;
  }
  if (bytes->size() != kPublicKeyBytes) {
    *problem = Sized("its key", bytes->size(), kPublicKeyBytes);
    return std::nullopt;
  }
  if ((*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
    *problem = "it is not an Ed25519 key";
    return std::nullopt;
  }
  SigningKey key;
  // Bytes 2 to 9 are the key ID and the remaining 32 (42 minus 10) are the key.
  std::copy(bytes->begin() + 2, bytes->begin() + 10, key.id.begin());
  std::copy(bytes->begin() + 10, bytes->end(), key.key.begin());
  return key;
}

std::string KeyIdText(const std::array<uint8_t, 8>& id) {
  // minisign shows the ID as a little-endian 64-bit number, in hex without
  // leading zeros.
  uint64_t number = 0;
  // Walking from the last byte makes the first byte least significant: bytes 0A 00 00 00 00 00 00
  // 01 give "10000000000000A"; 17 characters fit 16 digits and the terminator.
  for (auto byte = id.rbegin(); byte != id.rend(); ++byte)
    number = (number << 8) | *byte;
  char digits[17];
  std::snprintf(digits, sizeof digits, "%llX", static_cast<unsigned long long>(number));
  return digits;
}

SignatureCheck CheckSignature(std::string_view file, std::string_view signature,
                              const std::vector<SigningKey>& trusted) {
  const std::vector<std::string_view> lines = Lines(signature);
  // Layout: untrusted comment, 74-byte signature, trusted comment, 64-byte global signature; any
  // later lines are ignored.
  if (lines.empty() || !lines[0].starts_with(kUntrusted))
    return Malformed("it does not begin with an untrusted comment line");
  if (lines.size() < 2) return Malformed("it ends before its signature line");
  const std::optional<std::vector<uint8_t>> bytes = Base64(lines[1]);
  if (!bytes) return Malformed("its signature line is not base64");
  if (bytes->size() != kSignatureBytes)
    return Malformed(Sized("its signature", bytes->size(), kSignatureBytes));
  // "Ed" signs the file itself and "ED" signs its BLAKE2b-512 digest; any other prefix is refused.
  const bool prehashed = (*bytes)[0] == 'E' && (*bytes)[1] == 'D';
  if (!prehashed && ((*bytes)[0] != 'E' || (*bytes)[1] != 'd'))
    return Malformed("its signature is not of a kind minisign makes");
  if (lines.size() < 3 || !lines[2].starts_with(kTrusted))
    return Malformed("it has no trusted comment line");
  if (lines.size() < 4) return Malformed("it ends before its global signature line");
  const std::optional<std::vector<uint8_t>> global = Base64(lines[3]);
  if (!global) return Malformed("its global signature line is not base64");
  if (global->size() != kEd25519Bytes)
    return Malformed(Sized("its global signature", global->size(), kEd25519Bytes));

  SignatureCheck check;
  std::array<uint8_t, 8> id;
  std::copy(bytes->begin() + kAlgorithmBytes, bytes->begin() + kAlgorithmBytes + 8, id.begin());
  // Key ID and comment are filled before the lookup so an unknown-key result still reports them.
  check.keyId = KeyIdText(id);
  check.trustedComment = std::string(lines[2].substr(kTrusted.size()));
  const SigningKey* signer = nullptr;
  for (const SigningKey& key : trusted) {
    // No break: when several trusted keys share an ID, the last one is used.
    if (key.id == id) signer = &key;
  }
  if (signer == nullptr) {
    check.verdict = SignatureVerdict::kUnknownKey;
    return check;
  }
  const uint8_t* fileSignature = bytes->data() + kAlgorithmBytes + 8;
  const std::string digest = prehashed ? Blake2b512(file) : std::string();
  if (!Ed25519Verifies(*signer, fileSignature, prehashed ? std::string_view(digest) : file)) {
    check.verdict = SignatureVerdict::kFileChanged;
    return check;
  }
  // The global signature covers the file's signature and the comment together.
  const std::string signed_text =
      std::string(reinterpret_cast<const char*>(fileSignature), kEd25519Bytes) +
      check.trustedComment;
  // Reached only once the file signature verified, so a failure here means the comment no longer
  // matches.
  check.verdict = Ed25519Verifies(*signer, global->data(), signed_text)
                      ? SignatureVerdict::kGood
                      : SignatureVerdict::kCommentChanged;
  return check;
}

}  // namespace vorobsl
