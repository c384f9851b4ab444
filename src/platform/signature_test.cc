#include "platform/signature.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace miren::platform {
namespace {

std::vector<unsigned char> FromHex(const std::string& hex) {
  std::vector<unsigned char> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

template <size_t N>
std::array<unsigned char, N> ArrayFromHex(const std::string& hex) {
  std::array<unsigned char, N> array{};
  const std::vector<unsigned char> bytes = FromHex(hex);
  std::copy(bytes.begin(), bytes.end(), array.begin());
  return array;
}

// The first test vector of RFC 8032: a standard Ed25519 signature, so any
// other Ed25519 implementation checks what patchtool signs.
TEST(SignatureTest, SignsAndVerifiesTheReferenceVector) {
  const std::vector<unsigned char> seed =
      FromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
  SigningKey key;
  ASSERT_TRUE(key.FromSeed(seed.data(), seed.size()));
  EXPECT_EQ(key.publicKey(), ArrayFromHex<32>("d75a980182b10ab7d54bfed3c964073a"
                                              "0ee172f3daa62325af021a68f707511a"));
  SignatureBytes signature{};
  ASSERT_TRUE(key.Sign("", &signature));
  EXPECT_EQ(signature, ArrayFromHex<64>("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e06522"
                                        "4901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe2465"
                                        "5141438e7a100b"));
  EXPECT_TRUE(VerifySignature("", signature, key.publicKey()));
}

TEST(SignatureTest, AnyChangeOfMessageSignatureOrKeyFails) {
  SigningKey key;
  SigningKey other;
  ASSERT_TRUE(key.Generate());
  ASSERT_TRUE(other.Generate());
  EXPECT_NE(key.publicKey(), other.publicKey());
  const std::string message = "version 7\nfile 0cc175b9c0f1b6a831c399e269772661 1 a.txt\n";
  SignatureBytes signature{};
  ASSERT_TRUE(key.Sign(message, &signature));
  EXPECT_TRUE(VerifySignature(message, signature, key.publicKey()));

  std::string changed = message;
  changed[8] = '8';
  EXPECT_FALSE(VerifySignature(changed, signature, key.publicKey()));
  EXPECT_FALSE(VerifySignature(message + "\n", signature, key.publicKey()));
  EXPECT_FALSE(VerifySignature(message.substr(0, message.size() - 1), signature, key.publicKey()));
  EXPECT_FALSE(VerifySignature(message, signature, other.publicKey()));
  SignatureBytes flipped = signature;
  flipped[10] ^= 1;
  EXPECT_FALSE(VerifySignature(message, flipped, key.publicKey()));

  SigningKey unset;
  EXPECT_FALSE(unset.valid());
  EXPECT_FALSE(unset.Sign(message, &signature));
  EXPECT_FALSE(key.FromSeed(FromHex("00112233").data(), 4));
}

TEST(SignatureTest, Base64IsStrictAndRoundTrips) {
  const std::vector<unsigned char> bytes = {0xfb, 0xff, 0x00, 0x10, 0x83};
  EXPECT_EQ(EncodeBase64(bytes.data(), bytes.size()), "+/8AEIM=");
  std::vector<unsigned char> decoded;
  ASSERT_TRUE(DecodeBase64("+/8AEIM=", &decoded));
  EXPECT_EQ(decoded, bytes);
  EXPECT_TRUE(DecodeBase64("", &decoded));
  EXPECT_TRUE(decoded.empty());
  for (const char* bad :
       {"+/8AEIM", "+/8AEIM==", "+/8A EIM=", "+/8AEIM=x", "-_8AEIM=", "+/8AEIN="}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(DecodeBase64(bad, &decoded));
  }
}

}  // namespace
}  // namespace miren::platform
