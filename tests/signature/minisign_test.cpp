// Signatures made by the minisign tool (tests/signature/sign_fixtures.sh), read
// back by the module: each fault is told apart from the others.
#include "signature/minisign.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/result_codes.h"
#include "signature/trusted_keys.h"
#include "tests/support/temp_dir.h"

namespace vorobsl {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Builds the path of a fixture made by the signing script, under the build-given
// VOROBSL_SIGNED_DIR.
std::string Signed(const std::string& name) {
  return std::string(VOROBSL_SIGNED_DIR) + "/" + name;
}

// A parse failure is reported as a test failure with its reason, but a default SigningKey is still
// returned so the calling test runs on.
SigningKey KeyOf(const std::string& file) {
  std::string problem;
  const std::optional<SigningKey> key = ParsePublicKey(ReadFileBytes(file), &problem);
  EXPECT_TRUE(key) << file << ": " << problem;
  return key.value_or(SigningKey{});
}

// The key ID minisign wrote in a public-key file's untrusted comment.
std::string CommentedId(const std::string& file) {
  // Takes the first line, or the whole text if it has no line end, and keeps the word after its
  // last space.
  const std::string text = ReadFileBytes(file);
  const std::string first = text.substr(0, text.find('\n'));
  return first.substr(first.rfind(' ') + 1);
}

// Replaces only the first occurrence, and the EXPECT flags a from that is absent.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// The first n lines of text, each with its line end.
std::string FirstLines(const std::string& text, int n) {
  // Each pass moves end just past the next line end, so n lines are kept with their line ends.
  size_t end = 0;
  for (int i = 0; i < n; ++i)
    end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

std::string CrLf(const std::string& text) {
  // Turns every LF into CR LF, so the parser can be shown to accept either line end.
  std::string out;
  for (char c : text)
    out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

TEST(MinisignKeys, KeyIdsAreShownAsMinisignShowsThem) {
  for (const char* name : {"signer.pub", "stranger.pub"}) {
    // KeyIdText must print an ID exactly as minisign wrote it in the comment, both for the
    // fixtures and for the built-in maker key.
    EXPECT_EQ(KeyIdText(KeyOf(Signed(name)).id), CommentedId(Signed(name))) << name;
  }
  const std::string maker = std::string(VOROBSL_SOURCE_DIR) + "/signature/maker.pub";
  EXPECT_EQ(KeyIdText(MakerKey().id), CommentedId(maker));
  // MakerKeyText returns the bundled maker.pub byte for byte.
  EXPECT_EQ(MakerKeyText(), ReadFileBytes(maker));
}

TEST(MinisignKeys, WhatIsNoPublicKeySaysWhy) {
  const std::string key = ReadFileBytes(Signed("signer.pub"));
  const std::string keyLine = key.substr(key.find('\n') + 1);
  // Two characters of the key line itself made no base64: the same two may
  // stand in the comment's key ID, which a search of the whole file would hit.
  std::string garbled = keyLine;
  garbled.replace(4, 2, "!?");
  struct Case {
    const char* what;
    std::string text;
    const char* problem;
  };
  // The key line holds 42 bytes as 56 base64 characters, so dropping the last 9 characters (the
  // line end among them) and adding a line end back leaves 48 characters, or 36 bytes. A signature
  // file's second line is read as the key line and is too long. Changing the key line's leading
  // characters keeps it valid base64 of the right size, so only the algorithm check fails.
  const std::vector<Case> cases = {
      {"empty", "", "it has no key line"},
      {"comment alone", FirstLines(key, 1), "it has no key line"},
      {"a secret key", ReadFileBytes(Signed("unused.key")), "it is a secret key, not a public key"},
      {"a signature file", ReadFileBytes(Signed("prehashed.txt.minisig")),
       "its key is 74 bytes, not 42"},
      {"cut short", key.substr(0, key.size() - 9) + "\n", "its key is 36 bytes, not 42"},
      {"garbled", FirstLines(key, 1) + garbled, "its key line is not base64"},
      {"another algorithm", Replaced(key, "\nRW", "\nRX"), "it is not an Ed25519 key"},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_FALSE(ParsePublicKey(c.text, &problem)) << c.what;
    EXPECT_EQ(problem, c.problem) << c.what;
  }
  std::string problem;
  // A key line with no comment line before it is accepted on its own.
  EXPECT_TRUE(ParsePublicKey(keyLine, &problem)) << "the key line alone: " << problem;
}

TEST(MinisignSignatures, EachFaultHasItsOwnVerdict) {
  const std::string firmware = ReadFileBytes(Signed("prehashed.txt"));
  const std::string prehashed = ReadFileBytes(Signed("prehashed.txt.minisig"));
  const std::string legacy = ReadFileBytes(Signed("legacy.txt.minisig"));
  const std::string changed = Replaced(firmware, "@CC00", "@CC02");
  // The signature line's 100 base64 characters hold 74 bytes, so the cut to 96 characters below
  // leaves 72 bytes.
  const std::string signatureLine = prehashed.substr(prehashed.find('\n') + 1, 100);
  const std::vector<SigningKey> signer = {KeyOf(Signed("signer.pub"))};
  const std::string signerId = KeyIdText(signer[0].id);
  struct Case {
    const char* what;
    std::string file;
    std::string signature;
    SignatureVerdict verdict;
    std::string problem;
  };
  // Adding a single line end to the file is enough to change it. The garbled case puts '*', which
  // is outside base64, at character 50 and keeps the length. The short global signature swaps its
  // last four characters and line end for "==" padding. A public key's second line read as a
  // signature gives 42 bytes.
  const std::vector<Case> cases = {
      {"prehashed (ED)", firmware, prehashed, SignatureVerdict::kGood, ""},
      {"legacy (Ed)", firmware, legacy, SignatureVerdict::kGood, ""},
      {"CR LF line ends", firmware, CrLf(prehashed), SignatureVerdict::kGood, ""},
      {"a changed byte, prehashed", changed, prehashed, SignatureVerdict::kFileChanged, ""},
      {"a changed byte, legacy", changed, legacy, SignatureVerdict::kFileChanged, ""},
      {"a byte more", firmware + "\n", prehashed, SignatureVerdict::kFileChanged, ""},
      {"a changed trusted comment", firmware, Replaced(prehashed, "2026-11-30", "2026-12-30"),
       SignatureVerdict::kCommentChanged, ""},
      {"another key", ReadFileBytes(Signed("stranger.txt")),
       ReadFileBytes(Signed("stranger.txt.minisig")), SignatureVerdict::kUnknownKey, ""},
      {"empty", firmware, "", SignatureVerdict::kMalformed,
       "it does not begin with an untrusted comment line"},
      {"cut after its first line", firmware, FirstLines(prehashed, 1), SignatureVerdict::kMalformed,
       "it ends before its signature line"},
      {"cut inside its signature", firmware, prehashed.substr(0, prehashed.find('\n') + 40),
       SignatureVerdict::kMalformed, "its signature line is not base64"},
      {"cut after its signature", firmware, FirstLines(prehashed, 2), SignatureVerdict::kMalformed,
       "it has no trusted comment line"},
      {"cut after its trusted comment", firmware, FirstLines(prehashed, 3),
       SignatureVerdict::kMalformed, "it ends before its global signature line"},
      {"a signature four characters short", firmware,
       Replaced(prehashed, signatureLine, signatureLine.substr(0, 96)),
       SignatureVerdict::kMalformed, "its signature is 72 bytes, not 74"},
      {"a garbled signature", firmware,
       Replaced(prehashed, signatureLine,
                signatureLine.substr(0, 50) + "*" + signatureLine.substr(51)),
       SignatureVerdict::kMalformed, "its signature line is not base64"},
      {"another algorithm", firmware, Replaced(prehashed, "\nRU", "\nRX"),
       SignatureVerdict::kMalformed, "its signature is not of a kind minisign makes"},
      {"a short global signature", firmware, prehashed.substr(0, prehashed.size() - 5) + "==\n",
       SignatureVerdict::kMalformed, "its global signature line is not base64"},
      {"a public key in its place", firmware, ReadFileBytes(Signed("signer.pub")),
       SignatureVerdict::kMalformed, "its signature is 42 bytes, not 74"},
  };
  for (const Case& c : cases) {
    const SignatureCheck check = CheckSignature(c.file, c.signature, signer);
    EXPECT_EQ(check.verdict, c.verdict) << c.what;
    EXPECT_EQ(check.problem, c.problem) << c.what;
    // The signer's key ID is expected whenever the signature parsed and its key was among those
    // given; for malformed and unknown-key checks it is not tested.
    if (c.verdict != SignatureVerdict::kMalformed && c.verdict != SignatureVerdict::kUnknownKey) {
      EXPECT_EQ(check.keyId, signerId) << c.what;
    }
  }
}

TEST(MinisignSignatures, AGoodSignatureGivesItsSignerAndTrustedComment) {
  const SignatureCheck check =
      CheckSignature(ReadFileBytes(Signed("prehashed.txt")),
                     ReadFileBytes(Signed("prehashed.txt.minisig")), {KeyOf(Signed("signer.pub"))});
  // A good check returns the signed trusted comment text and the signer's ID as minisign prints
  // it.
  EXPECT_EQ(check.trustedComment, "Tz3k 2.04, released 2026-11-30");
  EXPECT_EQ(check.keyId, CommentedId(Signed("signer.pub")));
  // The stranger's key is not the maker's either.
  EXPECT_EQ(CheckSignature(ReadFileBytes(Signed("stranger.txt")),
                           ReadFileBytes(Signed("stranger.txt.minisig")), {MakerKey()})
                .keyId,
            CommentedId(Signed("stranger.pub")));
}

TEST(TrustedKeys, TheFolderAndTheFilesAddToTheMakersKey) {
  TempDir dir;
  WriteFileBytes(dir.File("signer.pub"), ReadFileBytes(Signed("signer.pub")));
  WriteFileBytes(dir.File("notes.txt"), "not a key, and not read");
  std::vector<SigningKey> keys;
  std::string problem;
  ASSERT_EQ(
      LoadTrustedKeys({dir.Path().string(), {Signed("stranger.pub")}, false}, &keys, &problem), 1)
      << problem;
  // The maker's key comes first, then the key found in the folder, then the listed file, and
  // notes.txt adds nothing.
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].id, MakerKey().id);
  EXPECT_EQ(keys[1].id, KeyOf(Signed("signer.pub")).id);
  EXPECT_EQ(keys[2].id, KeyOf(Signed("stranger.pub")).id);
  // A folder that is not there holds no keys.
  ASSERT_EQ(LoadTrustedKeys({dir.File("none"), {}, false}, &keys, &problem), 1);
  // keys is refilled rather than appended to, so only the maker's key remains when the folder is
  // missing.
  EXPECT_EQ(keys.size(), 1u);
}

TEST(TrustedKeys, AKeyFileThatIsNoKeyIsNamed) {
  TempDir dir;
  WriteFileBytes(dir.File("bad.pub"), ReadFileBytes(Signed("prehashed.txt.minisig")));
  std::vector<SigningKey> keys;
  std::string problem;
  // One file in the folder that parses as no key fails the whole load, and the problem names the
  // file along with the parse reason.
  EXPECT_EQ(LoadTrustedKeys({dir.Path().string(), {}, false}, &keys, &problem), kBadKeyFile);
  EXPECT_NE(problem.find("bad.pub\" is no minisign public key: its key is 74 bytes, not 42"),
            std::string::npos)
      << problem;
  // A listed key file that does not exist fails the same way, here with no folder given.
  EXPECT_EQ(LoadTrustedKeys({"", {dir.File("missing.pub")}, false}, &keys, &problem), kBadKeyFile);
  EXPECT_NE(problem.find("missing.pub\" is no minisign public key"), std::string::npos) << problem;
}

TEST(TrustedKeys, AFileWithoutSignatureIsUnsigned) {
  TempDir dir;
  WriteFileBytes(dir.File("plain.txt"), "@CC00\nq\n");
  // Contents and path are passed separately, and with no signature file beside plain.txt the
  // verdict is kUnsigned rather than malformed.
  EXPECT_EQ(CheckFileSignature("@CC00\nq\n", dir.File("plain.txt"), {MakerKey()}).verdict,
            SignatureVerdict::kUnsigned);
  const std::vector<SigningKey> signer = {KeyOf(Signed("signer.pub"))};
  // legacy.txt has legacy.txt.minisig beside it among the fixtures, and the check finds it there
  // and succeeds.
  EXPECT_EQ(
      CheckFileSignature(ReadFileBytes(Signed("legacy.txt")), Signed("legacy.txt"), signer).verdict,
      SignatureVerdict::kGood);
}

}  // namespace
}  // namespace vorobsl
