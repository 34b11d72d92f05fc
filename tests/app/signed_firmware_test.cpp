// The update loads a firmware file only as its signature allows, before
// anything reaches an instrument: the files were signed by the minisign tool
// at build time (tests/signature/sign_fixtures.sh).
#include <filesystem>

#include "tests/app/update_fixture.h"

namespace vorobsl {
namespace {

// Every fixture comes from the folder the build defines as VOROBSL_SIGNED_DIR, next to its
// .minisig signature and the public key signer.pub.
std::string Signed(const std::string& name) {
  return std::string(VOROBSL_SIGNED_DIR) + "/" + name;
}

class SignedFirmwareTest : public UpdateTest {
 protected:
  // The signed file name (and its signature, unless unsigned) as Tz3k-2-05.txt in the test's
  // folder.
  std::string Place(const std::string& name, bool withSignature = true) {
    // Each fixture is copied to the same name, so the unsigned-file question names "Tz3k-2-05.txt"
    // whichever file was copied.
    const std::string path = dir_.File("Tz3k-2-05.txt");
    // copy_file throws when the target exists, so a test that places several files must remove
    // each one before the next Place.
    std::filesystem::copy_file(Signed(name), path);
    if (withSignature) std::filesystem::copy_file(Signed(name + ".minisig"), path + ".minisig");
    return path;
  }

  // Trusts only signer.pub; with requireSigned true, a file without a signature is refused instead
  // of loaded.
  SignaturePolicy Trusting(bool requireSigned = false) const {
    return {"", {Signed("signer.pub")}, requireSigned};
  }

  // A refused or declined load leaves the built-in image: version 204, no signature state, nothing
  // taken from a file.
  void ExpectBuiltInImage() {
    EXPECT_FALSE(updater_.State().signature);
    EXPECT_EQ(updater_.State().imageVersion, 204u);
    EXPECT_FALSE(host_.imageFromFile);
  }
};

TEST_F(SignedFirmwareTest, WhatIsRefusedLeavesTheImageAndSaysWhyWithItsCode) {
  struct Case {
    const char* what;
    const char* file;
    bool withSignature;
    SignaturePolicy policy;
    const char* title;
    int code;
  };
  const Case cases[] = {
      {"another key", "stranger.txt", true, Trusting(), "Unknown Signer", vorobsl::kUnknownSigner},
      {"no key given", "prehashed.txt", true, {}, "Unknown Signer", vorobsl::kUnknownSigner},
      {"unsigned where required", "prehashed.txt", false, Trusting(true), "Unsigned Firmware",
       vorobsl::kUnsignedRefused},
      {"a secret key given",
       "prehashed.txt",
       true,
       {"", {Signed("unused.key")}, false},
       "Key File Error",
       vorobsl::kBadKeyFile},
  };
  // Each case must leave the image as built, and its files are removed so the next case's Place
  // can copy again.
  for (const Case& c : cases) {
    const std::string path = Place(c.file, c.withSignature);
    const std::optional<Message> refused = updater_.LoadFirmwareFile(path, c.policy);
    ASSERT_TRUE(refused) << c.what;
    EXPECT_EQ(refused->title, c.title) << c.what;
    EXPECT_NE(refused->text.find("Error " + std::to_string(c.code)), std::string::npos)
        << c.what << ": " << refused->text;
    ExpectBuiltInImage();
    std::filesystem::remove(path);
    std::filesystem::remove(path + ".minisig");
  }
}

TEST_F(SignedFirmwareTest, AChangedByteIsRefused) {
  const std::string path = Place("prehashed.txt");
  std::string text = testing::ReadFileBytes(path);
  // The key is trusted and the signature is present, so the one changed byte is what turns the
  // verdict to a bad signature.
  text[text.find('@') + 4] = '2';  // @CC00 becomes @CC02
  testing::WriteFileBytes(path, text);
  const std::optional<Message> refused = updater_.LoadFirmwareFile(path, Trusting());
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->title, "Bad Signature");
  EXPECT_NE(refused->text.find("Error " + std::to_string(vorobsl::kBadSignature)),
            std::string::npos);
  ExpectBuiltInImage();
}

TEST_F(SignedFirmwareTest, AWellSignedFileIsLoadedWithItsSigner) {
  // Signed by the trusted key, the file loads even with signatures required, and no question is
  // asked.
  ASSERT_EQ(updater_.LoadFirmwareFile(Place("legacy.txt"), Trusting(true)), std::nullopt);
  ASSERT_TRUE(updater_.State().signature);
  EXPECT_EQ(updater_.State().signature->verdict, SignatureVerdict::kGood);
  EXPECT_EQ(updater_.State().signature->trustedComment, "Tz3k 2.04, legacy signature");
  EXPECT_EQ(updater_.State().imageVersion, 205u);
  EXPECT_TRUE(view_.questions.empty());
}

TEST_F(SignedFirmwareTest, AnUnsignedFileIsAskedAboutOnceByNameWhenTheFrontEndAsks) {
  const std::string path = Place("prehashed.txt", false);
  int asked = 0;
  // Declining returns no message, so the load reports no error, yet the built-in image stays.
  const auto decline = [&asked](const Message& question) {
    ++asked;
    EXPECT_NE(question.text.find("\"Tz3k-2-05.txt\" has no signature"), std::string::npos);
    return false;
  };
  // Without a question callback, the same unsigned file loads, because this policy does not
  // require a signature.
  EXPECT_EQ(updater_.LoadFirmwareFile(path, Trusting(), decline), std::nullopt);
  EXPECT_EQ(asked, 1);
  ExpectBuiltInImage();
  // Without a question it is loaded, and the state says it is unsigned.
  ASSERT_EQ(updater_.LoadFirmwareFile(path, Trusting()), std::nullopt);
  ASSERT_TRUE(updater_.State().signature);
  EXPECT_EQ(updater_.State().signature->verdict, SignatureVerdict::kUnsigned);
}

}  // namespace
}  // namespace vorobsl
