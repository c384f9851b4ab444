#include "platform/signature.h"

#include <sodium.h>

namespace miren::platform {
namespace {

// sodium_init is safe to call from any thread any number of times; its
// first call picks the implementations and opens the randomness source.
bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

static_assert(crypto_sign_PUBLICKEYBYTES == sizeof(SigningPublicKey));
static_assert(crypto_sign_BYTES == sizeof(SignatureBytes));
static_assert(crypto_sign_SEEDBYTES == kSigningSeedBytes);
static_assert(crypto_sign_SECRETKEYBYTES == 64);

}  // namespace

SigningKey::SigningKey() = default;

SigningKey::~SigningKey() { WipeSecret(secret_.data(), secret_.size()); }

bool SigningKey::Generate() {
  valid_ = SodiumReady() && crypto_sign_keypair(public_.data(), secret_.data()) == 0;
  return valid_;
}

bool SigningKey::FromSeed(const unsigned char* seed, std::size_t size) {
  valid_ = size == kSigningSeedBytes && SodiumReady() &&
           crypto_sign_seed_keypair(public_.data(), secret_.data(), seed) == 0;
  return valid_;
}

bool SigningKey::Sign(std::string_view message, SignatureBytes* signature) const {
  if (!valid_) return false;
  return crypto_sign_detached(signature->data(), nullptr,
                              reinterpret_cast<const unsigned char*>(message.data()),
                              message.size(), secret_.data()) == 0;
}

bool VerifySignature(std::string_view message, const SignatureBytes& signature,
                     const SigningPublicKey& key) {
  return SodiumReady() &&
         crypto_sign_verify_detached(signature.data(),
                                     reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), key.data()) == 0;
}

std::string EncodeBase64(const unsigned char* data, std::size_t size) {
  const int variant = sodium_base64_VARIANT_ORIGINAL;
  std::string text(sodium_base64_ENCODED_LEN(size, variant), '\0');
  sodium_bin2base64(text.data(), text.size(), data, size, variant);
  text.resize(text.size() - 1);  // the terminating zero
  return text;
}

bool DecodeBase64(std::string_view text, std::vector<unsigned char>* bytes) {
  bytes->assign(text.size() / 4 * 3 + 3, 0);
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes->data(), bytes->size(), text.data(), text.size(), nullptr, &length,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    bytes->clear();
    return false;
  }
  bytes->resize(length);
  return true;
}

void WipeSecret(void* data, std::size_t size) { sodium_memzero(data, size); }

}  // namespace miren::platform
