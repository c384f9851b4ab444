#include <openssl/evp.h>

#include <cstdio>

#include "platform/md5_stream.h"

namespace miren::platform {

struct Md5Stream::Impl {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  ~Impl() { EVP_MD_CTX_free(context); }
  void Reset() { EVP_DigestInit_ex(context, EVP_md5(), nullptr); }
};

Md5Stream::Md5Stream() : impl_(std::make_unique<Impl>()) { impl_->Reset(); }

Md5Stream::~Md5Stream() = default;

void Md5Stream::Update(std::string_view bytes) {
  EVP_DigestUpdate(impl_->context, bytes.data(), bytes.size());
}

std::string Md5Stream::FinishHex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(impl_->context, digest, &length);
  impl_->Reset();
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", digest[i]);
    text.append(hex, 2);
  }
  return text;
}

}  // namespace miren::platform
