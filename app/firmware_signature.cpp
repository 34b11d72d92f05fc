/*
 * Turns a signature check of a firmware file into what the front ends act on: a result code, a
 * message box text, a one-line summary and a JSON object. SignatureResult decides whether an
 * unsigned file is refused, and SignatureMessage takes that code back to choose between a warning
 * and a refusal, so the two are called in that order. An absent check stands for the built-in
 * image.
 */
#include "app/firmware_signature.h"

#include <filesystem>

#include "app/json_report.h"
#include "host/result_codes.h"
#include "signature/trusted_keys.h"

namespace vorobsl {

namespace {

std::string NameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// Appended to every refusal below, so the user knows the instrument was not touched.
constexpr const char* kNothingSent = "It was not loaded, and nothing was sent to the instrument.";

std::string ErrorLine(int r) {
  return "\nError " + std::to_string(r);
}

}  // namespace

int SignatureResult(const SignatureCheck& check, bool requireSigned) {
  // An unknown key and each kind of bad signature give their refusal codes whatever requireSigned
  // says; only an unsigned file depends on it.
  switch (check.verdict) {
    case SignatureVerdict::kGood:
      return 1;
    case SignatureVerdict::kUnsigned:
      return requireSigned ? kUnsignedRefused : 0;
    case SignatureVerdict::kUnknownKey:
      return kUnknownSigner;
    case SignatureVerdict::kMalformed:
    case SignatureVerdict::kFileChanged:
    case SignatureVerdict::kCommentChanged:
      break;
  }
  return kBadSignature;
}

Message SignatureMessage(const std::string& path, const SignatureCheck& check, int r) {
  const std::string name = NameOf(path);
  const std::string signature = NameOf(SignatureFileOf(path));
  switch (check.verdict) {
    case SignatureVerdict::kGood:
      // A good signature has nothing to report: the empty Message after the switch is returned.
      break;
    case SignatureVerdict::kUnsigned:
      // r 0 means SignatureResult let the unsigned file through, so only a warning is given, with
      // no error line.
      if (r == 0) {
        return {"Unsigned Firmware",
                "The firmware file \"" + name + "\" has no signature (" + signature +
                    "): nothing shows who made it or that it is unchanged.",
                NoticeKind::kWarning};
      }
      return {"Unsigned Firmware",
              "The firmware file \"" + name + "\" has no signature (" + signature +
                  "), and only signed firmware may be loaded.\n" + kNothingSent + ErrorLine(r),
              NoticeKind::kError};
    case SignatureVerdict::kMalformed:
      return {"Bad Signature",
              "The signature file \"" + signature + "\" is no minisign signature: " +
                  check.problem + ".\n" + kNothingSent + ErrorLine(r),
              NoticeKind::kError};
    case SignatureVerdict::kFileChanged:
      return {"Bad Signature",
              "The firmware file \"" + name +
                  "\" is not the file its signature was made for: it was changed after it "
                  "was signed, or the signature is another file's.\n" +
                  kNothingSent + ErrorLine(r),
              NoticeKind::kError};
    case SignatureVerdict::kCommentChanged:
      return {"Bad Signature",
              "The trusted comment in \"" + signature +
                  "\" was changed after the file was signed: \"" + check.trustedComment +
                  "\" is not what the signer wrote.\n" + kNothingSent + ErrorLine(r),
              NoticeKind::kError};
    case SignatureVerdict::kUnknownKey:
      return {"Unknown Signer",
              "The firmware file \"" + name + "\" is signed with the key " + check.keyId +
                  ", which is not trusted here: only the maker's key, the keys in the keys "
                  "folder and those given are.\n" +
                  kNothingSent + ErrorLine(r),
              NoticeKind::kError};
  }
  return {};
}

std::optional<Message> UnsignedWarning(const std::string& path,
                                       const std::optional<SignatureCheck>& check) {
  // The built-in image (no check) and any signed file, good or bad, get no warning here; bad
  // signatures are reported through SignatureMessage with their own code.
  if (!check || check->verdict != SignatureVerdict::kUnsigned) return std::nullopt;
  return SignatureMessage(path, *check, 0);
}

Message UnsignedQuestion(const std::string& path) {
  return {"Unsigned Firmware",
          "The firmware file \"" + NameOf(path) + "\" has no signature (" +
              NameOf(SignatureFileOf(path)) +
              "): nothing shows who made it or that it is unchanged.\n" + "Load it all the same?",
          NoticeKind::kQuestion};
}

Message KeyFileError(const std::string& problem) {
  // The error line always shows kBadKeyFile, whatever problem says.
  return {"Key File Error", problem + ErrorLine(kBadKeyFile), NoticeKind::kError};
}

std::string SignatureStateName(const std::optional<SignatureCheck>& check) {
  if (!check) return "built in";
  switch (check->verdict) {
    case SignatureVerdict::kGood:
      return "good";
    case SignatureVerdict::kUnsigned:
      return "none";
    case SignatureVerdict::kUnknownKey:
      return "unknown key";
    case SignatureVerdict::kMalformed:
    case SignatureVerdict::kFileChanged:
    case SignatureVerdict::kCommentChanged:
      break;
  }
  return "bad";
}

std::string SignatureLine(const std::optional<SignatureCheck>& check) {
  const std::string state = SignatureStateName(check);
  // Example: a good check reads good, key <id>: <comment>; an unknown key reads unknown key <id>;
  // every other verdict gives only its state.
  if (!check) return state + " (part of the signed program)";
  if (check->verdict == SignatureVerdict::kGood)
    return state + ", key " + check->keyId + ": " + check->trustedComment;
  if (check->verdict == SignatureVerdict::kUnknownKey) return state + " " + check->keyId;
  return state;
}

nlohmann::json SignatureJson(const std::optional<SignatureCheck>& check) {
  nlohmann::json json = {
      {"state", SignatureStateName(check)}, {"keyId", nullptr}, {"trustedComment", nullptr}};
  // The key ID is given whenever the check found one, even for a bad or unknown signature; the
  // trusted comment only when the signature is good, since otherwise it cannot be relied on.
  if (check && !check->keyId.empty()) json["keyId"] = check->keyId;
  if (check && check->verdict == SignatureVerdict::kGood)
    json["trustedComment"] = check->trustedComment;
  return json;
}

}  // namespace vorobsl
