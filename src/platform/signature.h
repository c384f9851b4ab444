// Ed25519 signatures through libsodium: releases are signed with a key only
// the operator holds, and the launcher checks them with the public half its
// settings name. Also the base64 text the keys and signatures are written in.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace miren::platform {

inline constexpr std::size_t kSigningSeedBytes = 32;
using SigningPublicKey = std::array<unsigned char, 32>;
using SignatureBytes = std::array<unsigned char, 64>;

// The secret half of a key pair, with its public half. The secret is wiped
// from memory when the key goes; it is never copied.
class SigningKey {
 public:
  SigningKey();
  ~SigningKey();
  SigningKey(const SigningKey&) = delete;
  SigningKey& operator=(const SigningKey&) = delete;

  // A new key pair from the system's randomness. False when that fails.
  bool Generate();
  // The key pair a stored seed stands for; false unless it has
  // kSigningSeedBytes bytes.
  bool FromSeed(const unsigned char* seed, std::size_t size);

  bool valid() const { return valid_; }
  const SigningPublicKey& publicKey() const { return public_; }
  // The kSigningSeedBytes bytes that a key file keeps.
  const unsigned char* seed() const { return secret_.data(); }

  // The signature of `message`. False for a key that is not valid.
  bool Sign(std::string_view message, SignatureBytes* signature) const;

 private:
  std::array<unsigned char, 64> secret_{};  // the seed, then the public key
  SigningPublicKey public_{};
  bool valid_ = false;
};

// True only when `signature` is `key`'s signature of exactly `message`.
bool VerifySignature(std::string_view message, const SignatureBytes& signature,
                     const SigningPublicKey& key);

// Standard base64 with padding.
std::string EncodeBase64(const unsigned char* data, std::size_t size);
// False unless the whole text is canonical padded base64.
bool DecodeBase64(std::string_view text, std::vector<unsigned char>* bytes);

// Overwrites memory that held a secret, so the compiler cannot drop it.
void WipeSecret(void* data, std::size_t size);

}  // namespace miren::platform
