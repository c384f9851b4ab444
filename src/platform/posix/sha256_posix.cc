#include <openssl/evp.h>

#include <memory>

#include "platform/file_blocks.h"
#include "platform/sha256.h"

namespace miren::platform {
namespace {

struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

struct Sha256Stream::State {
  std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context{EVP_MD_CTX_new()};
  bool ok = context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1;
};

Sha256Stream::Sha256Stream() : state_(std::make_unique<State>()) {}
Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::Add(const void* data, std::size_t size) {
  if (state_->ok && EVP_DigestUpdate(state_->context.get(), data, size) != 1) state_->ok = false;
}

bool Sha256Stream::Finish(Sha256Digest* digest) {
  if (!state_->ok) return false;
  state_->ok = false;
  unsigned int length = 0;
  return EVP_DigestFinal_ex(state_->context.get(), digest->data(), &length) == 1 &&
         length == digest->size();
}

bool ComputeSha256(const void* data, std::size_t size, Sha256Digest* digest) {
  unsigned int length = 0;
  return EVP_Digest(data, size, digest->data(), &length, EVP_sha256(), nullptr) == 1 &&
         length == digest->size();
}

}  // namespace miren::platform
