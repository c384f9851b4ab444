#include "patch/manifest_signature.h"

#include <gtest/gtest.h>

#include <string>

#include "patch/manifest_trust.h"
#include "tests/support/signed_release.h"

namespace miren {
namespace {

using miren::testing::MakeKey;
using miren::testing::SignedText;

constexpr char kBody[] =
    "version 7\n"
    "file 0cc175b9c0f1b6a831c399e269772661 1 a.txt\n"
    "file 92eb5ffee6ae2fec3ad71c777531578f 1 data/b.txt\n"
    "prune data\n";

class ManifestSignatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeKey(&key_);
    MakeKey(&other_);
  }

  // `text` with the signature its closing lines would need, made by `key_`.
  std::string SignExactly(const std::string& text) const {
    platform::SignatureBytes signature{};
    key_.Sign(text, &signature);
    return text + SignatureLine(SigningKeyId(key_.publicKey()), signature);
  }

  std::string SignatureLineOf(const std::string& signedText) const {
    return signedText.substr(signedText.rfind("signature "));
  }

  platform::SigningKey key_;
  platform::SigningKey other_;
};

TEST_F(ManifestSignatureTest, OnlyAWellPlacedSignatureOverTheWholeTextCounts) {
  const std::string good = SignedText(kBody, key_);
  const std::string signature = SignatureLineOf(good);
  const std::string withoutSignature = good.substr(0, good.size() - signature.size());
  const std::string closing = SignedLine(1700000000, 0) + ManifestEndLine(2);
  std::string crlf;
  for (char c : std::string(kBody)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const struct {
    const char* name;
    std::string text;
    bool found;
  } cases[] = {
      {"as signed", good, true},
      {"blank lines after it", good + "\n \t\r\n\n", true},
      {"CR LF lines", SignedText(crlf, key_), true},
      {"without a line end", good.substr(0, good.size() - 1), true},
      {"no signature", withoutSignature, false},
      {"moved before the end line",
       std::string(kBody) + SignedLine(1700000000, 0) + signature + ManifestEndLine(2), false},
      {"doubled", good + signature, false},
      {"followed by a comment", good + "# later\n", false},
      {"followed by a file line", good + "file 0cc175b9c0f1b6a831c399e269772661 1 c.txt\n", false},
      {"cut inside a line", good.substr(0, good.size() * 6 / 10), false},
      {"cut inside the signature", good.substr(0, good.size() - 10) + "\n", false},
      {"no signed line", SignExactly(kBody + ManifestEndLine(2)), false},
      {"two signed lines", SignExactly(kBody + SignedLine(1, 0) + closing), false},
      {"signed line with a letter",
       SignExactly(kBody + std::string("signed 17x 0\n") + ManifestEndLine(2)), false},
      {"no end line", SignExactly(kBody + SignedLine(1, 0)), false},
      {"end line miscounts", SignExactly(kBody + SignedLine(1, 0) + ManifestEndLine(3)), false},
      {"end line not last", SignExactly(kBody + ManifestEndLine(2) + SignedLine(1, 0)), false},
      {"unknown algorithm", withoutSignature + "signature rsa" + signature.substr(17), false},
      {"short key id", withoutSignature + "signature ed25519 abc " + signature.substr(35), false},
      {"signature not base64", withoutSignature + signature.substr(0, 35) + "!!!\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ManifestSignature found;
    EXPECT_EQ(FindManifestSignature(c.text, &found), c.found);
    if (c.found) {
      EXPECT_TRUE(SignatureMatches(c.text, found, {key_.publicKey()}));
      EXPECT_EQ(found.keyId, SigningKeyId(key_.publicKey()));
      EXPECT_EQ(found.signedAt, 1700000000);
      EXPECT_EQ(found.expires, 0);
    }
  }
}

TEST_F(ManifestSignatureTest, TheSignatureMustBeByAListedKeyOverTheseBytes) {
  const std::string good = SignedText(kBody, key_);
  ManifestSignature found;
  ASSERT_TRUE(FindManifestSignature(good, &found));
  EXPECT_FALSE(SignatureMatches(good, found, {}));
  EXPECT_FALSE(SignatureMatches(good, found, {other_.publicKey()}));
  EXPECT_TRUE(SignatureMatches(good, found, {other_.publicKey(), key_.publicKey()}));

  // A file line whose digest and size were changed together.
  std::string changed = good;
  changed.replace(changed.find("0cc175b9c0f1b6a8"), 16, "ffffffffffffffff");
  ASSERT_TRUE(FindManifestSignature(changed, &found));
  EXPECT_FALSE(SignatureMatches(changed, found, {key_.publicKey()}));

  // Another key's signature under this key's id.
  const std::string forged = SignedText(kBody, other_);
  ASSERT_TRUE(FindManifestSignature(forged, &found));
  found.keyId = SigningKeyId(key_.publicKey());
  EXPECT_FALSE(SignatureMatches(forged, found, {key_.publicKey()}));
}

TEST_F(ManifestSignatureTest, ChecksRefuseWhatTheKeysDoNotVouchFor) {
  const std::string keyText = PublicKeyText(key_.publicKey());
  const std::string otherText = PublicKeyText(other_.publicKey());
  const std::string signedBody = SignedText(kBody, key_, 1000, 5000);
  const std::string signedForever = SignedText(kBody, key_, 1000, 0);
  const struct {
    const char* name;
    std::string setting;
    std::string text;
    std::int32_t installed;
    std::int64_t now;
    std::string error;  // empty: accepted
  } cases[] = {
      {"no key, unsigned", "", kBody, 9, 9999, ""},
      {"no key, signed by anyone", "", SignedText(kBody, other_), 9, 9999, ""},
      {"no key, no version line", "", "file 0cc175b9c0f1b6a831c399e269772661 1 a.txt\n", 0, 0,
       "bad manifest"},
      {"signed, valid", keyText, signedBody, 7, 4999, ""},
      {"second of two keys", otherText + " \t " + keyText, signedBody, 0, 0, ""},
      {"unsigned", keyText, kBody, 0, 0, kManifestSignatureInvalid},
      {"another key", keyText, SignedText(kBody, other_), 0, 0, kManifestSignatureInvalid},
      {"setting names no usable key", "not-a-key", signedBody, 0, 0, kManifestSignatureInvalid},
      {"no version line, key configured", keyText,
       SignedText("file 0cc175b9c0f1b6a831c399e269772661 1 a.txt\n", other_), 0, 0,
       kManifestSignatureInvalid},
      {"older than installed", keyText, signedBody, 8, 0, kManifestOlderThanInstalled},
      {"expired", keyText, signedBody, 7, 5000, kManifestExpired},
      {"never expires", keyText, signedForever, 7, 999999999999, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ManifestChecks checks;
    checks.keys = ParseTrustedKeys(c.setting);
    checks.installedVersion = c.installed;
    checks.now = c.now;
    PatchManifest manifest;
    std::string error;
    EXPECT_EQ(ReadCheckedManifest(c.text, checks, &manifest, &error), c.error.empty());
    EXPECT_EQ(error, c.error);
    if (c.error.empty() || c.error == "bad manifest") {
      EXPECT_FALSE(manifest.files.empty());
    } else {
      EXPECT_TRUE(manifest.files.empty()) << "nothing of a refused manifest is kept";
      EXPECT_TRUE(manifest.pruneList.empty());
      EXPECT_EQ(manifest.version, 0);
      EXPECT_TRUE(IsManifestRefusal(error));
    }
  }
}

TEST_F(ManifestSignatureTest, SettingsListKeysSeparatedByBlanks) {
  const std::string a = PublicKeyText(key_.publicKey());
  const std::string b = PublicKeyText(other_.publicKey());
  EXPECT_FALSE(ParseTrustedKeys("").configured);
  EXPECT_FALSE(ParseTrustedKeys(" \t ").configured);
  TrustedKeys trusted = ParseTrustedKeys(a + "  broken\t" + b);
  EXPECT_TRUE(trusted.configured);
  ASSERT_EQ(trusted.keys.size(), 2u);
  EXPECT_EQ(trusted.keys[0], key_.publicKey());
  EXPECT_EQ(trusted.keys[1], other_.publicKey());
  platform::SigningPublicKey parsed;
  EXPECT_FALSE(ParsePublicKeyText(a.substr(0, 40), &parsed));
  EXPECT_EQ(SigningKeyId(key_.publicKey()).size(), 16u);
  EXPECT_NE(SigningKeyId(key_.publicKey()), SigningKeyId(other_.publicKey()));
}

TEST(ManifestSha256Test, DigestsAttachToTheFilesTheyName) {
  const std::string a(64, 'a');
  const std::string b = "B" + std::string(63, '0');
  PatchManifest manifest;
  const std::string text =
      "version 1\n"
      "file 0cc175b9c0f1b6a831c399e269772661 1 Data/A.txt\n"
      "file 0cc175b9c0f1b6a831c399e269772661 1 twice.txt\n"
      "file 0cc175b9c0f1b6a831c399e269772661 1 twice.txt\n"
      "file 0cc175b9c0f1b6a831c399e269772661 1 plain.txt\n"
      "file 0cc175b9c0f1b6a831c399e269772661 1 bad.txt\n"
      "sha256 " +
      a +
      " Data\\A.txt\r\n"
      "sha256 " +
      b +
      "\ttwice.txt\n"
      "sha256 " +
      a.substr(1) +
      " bad.txt\n"
      "sha256 " +
      a + " unlisted.txt\n";
  ASSERT_TRUE(ParseManifest(text, &manifest));
  AttachSha256Digests(text, &manifest);
  ASSERT_EQ(manifest.files.size(), 5u);
  ASSERT_TRUE(manifest.files[0].sha256);
  EXPECT_EQ(platform::Sha256Hex(*manifest.files[0].sha256), a);
  for (int i : {1, 2}) {
    ASSERT_TRUE(manifest.files[i].sha256) << i;
    EXPECT_EQ(platform::Sha256Hex(*manifest.files[i].sha256), "b" + std::string(63, '0'));
  }
  EXPECT_FALSE(manifest.files[3].sha256);
  EXPECT_FALSE(manifest.files[4].sha256) << "a digest of 63 characters is no digest";
}

}  // namespace
}  // namespace miren
