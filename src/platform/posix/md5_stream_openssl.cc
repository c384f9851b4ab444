#include <openssl/evp.h>

#include <cstdio>

#include "platform/md5_stream.h"

namespace miren::platform {

struct Md5Stream::Impl {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  bool ok = false;  // every step so far succeeded
  ~Impl() { EVP_MD_CTX_free(context); }
  void Reset() { ok = context != nullptr && EVP_DigestInit_ex(context, EVP_md5(), nullptr) == 1; }
};

Md5Stream::Md5Stream() : impl_(std::make_unique<Impl>()) { impl_->Reset(); }

Md5Stream::~Md5Stream() = default;

void Md5Stream::Update(std::string_view bytes) {
  if (impl_->ok) impl_->ok = EVP_DigestUpdate(impl_->context, bytes.data(), bytes.size()) == 1;
}

std::string Md5Stream::FinishHex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  const bool ok = impl_->ok && EVP_DigestFinal_ex(impl_->context, digest, &length) == 1;
  impl_->Reset();
  if (!ok) return {};
  std::string text;
  text.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", digest[i]);
    text.append(hex, 2);
  }
  return text;
}

}  // namespace miren::platform
