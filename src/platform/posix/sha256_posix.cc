#include <openssl/evp.h>

#include <memory>

#include "platform/file_blocks.h"
#include "platform/posix/digest_context.h"
#include "platform/sha256.h"

namespace miren::platform {
struct Sha256Stream::State {
  DigestContext context{EVP_MD_CTX_new()};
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
  // Chunks are hashed by the thousand: a one-shot digest would fetch the
  // algorithm and allocate a context for each, a tenth of the time of a
  // 32 KiB chunk. One fetched algorithm for the process, one context per thread.
  struct MdDeleter {
    void operator()(EVP_MD* md) const { EVP_MD_free(md); }
  };
  static const std::unique_ptr<EVP_MD, MdDeleter> sha256{EVP_MD_fetch(nullptr, "SHA256", nullptr)};
  thread_local const DigestContext context{EVP_MD_CTX_new()};
  unsigned int length = 0;
  return sha256 && context && EVP_DigestInit_ex2(context.get(), sha256.get(), nullptr) == 1 &&
         EVP_DigestUpdate(context.get(), data, size) == 1 &&
         EVP_DigestFinal_ex(context.get(), digest->data(), &length) == 1 &&
         length == digest->size();
}

}  // namespace miren::platform
