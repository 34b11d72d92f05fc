/*
 * Builds the trusted key list and checks a firmware file against the signature file beside it. Key
 * files pass through ReadBytes and ParsePublicKey in AddKeyFile, and a signature file's text goes
 * through ReadBytes to CheckSignature.
 */
#include "signature/trusted_keys.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "host/result_codes.h"

namespace vorobsl {

namespace fs = std::filesystem;

namespace {

// The whole file, or nothing with the system's reason in *why.
std::optional<std::string> ReadBytes(const std::string& path, std::string* why) {
  // Cleared first so that an errno left by an earlier call is not reported as the reason this open
  // failed.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = errno != 0 ? std::strerror(errno) : "it cannot be opened";
    return std::nullopt;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    *why = "it cannot be read";
    return std::nullopt;
  }
  return bytes;
}

int AddKeyFile(const std::string& path, std::vector<SigningKey>* keys, std::string* problem) {
  std::string why;
  const std::optional<std::string> text = ReadBytes(path, &why);
  // When the read fails, parsing is skipped and why keeps the read's reason, so one message covers
  // both an unreadable and an unparsable file.
  const std::optional<SigningKey> key = text ? ParsePublicKey(*text, &why) : std::nullopt;
  if (!key) {
    *problem = "The key file \"" + path + "\" is no minisign public key: " + why + ".";
    return kBadKeyFile;
  }
  keys->push_back(*key);
  return 1;
}

}  // namespace

SigningKey MakerKey() {
  std::string problem;
  // Checked by the tests: the built-in text always holds a key.
  return ParsePublicKey(MakerKeyText(), &problem).value_or(SigningKey{});
}

int LoadTrustedKeys(const SignaturePolicy& policy, std::vector<SigningKey>* keys,
                    std::string* problem) {
  // Replaces whatever keys held, so the maker's key is always first and nothing from an earlier
  // load remains.
  keys->assign(1, MakerKey());
  std::vector<std::string> files;
  std::error_code error;
  if (!policy.keysFolder.empty() && fs::is_directory(policy.keysFolder, error)) {
    for (const fs::directory_entry& entry : fs::directory_iterator(policy.keysFolder, error)) {
      if (entry.path().extension() == ".pub") files.push_back(entry.path().string());
    }
    // Sorted so the folder's keys load in the same order however the system lists them.
    std::sort(files.begin(), files.end());
  }
  files.insert(files.end(), policy.keyFiles.begin(), policy.keyFiles.end());
  for (const std::string& file : files) {
    // Stops at the first bad key file; the keys added before it stay in keys.
    if (const int r = AddKeyFile(file, keys, problem); r < 0) return r;
  }
  return 1;
}

std::string SignatureFileOf(const std::string& path) {
  return path + ".minisig";
}

SignatureCheck CheckFileSignature(std::string_view file, const std::string& path,
                                  const std::vector<SigningKey>& trusted) {
  const std::string signaturePath = SignatureFileOf(path);
  std::error_code error;
  // A signature file that is absent, or whose existence cannot be determined, gives the default
  // check, kUnsigned.
  if (!fs::exists(signaturePath, error)) return {};
  SignatureCheck unreadable;
  const std::optional<std::string> signature = ReadBytes(signaturePath, &unreadable.problem);
  if (signature) return CheckSignature(file, *signature, trusted);
  unreadable.verdict = SignatureVerdict::kMalformed;
  return unreadable;
}

}  // namespace vorobsl
