#include <windows.h>
// bcrypt.h needs windows.h first.
#include <bcrypt.h>

#include <memory>

#include "platform/file_blocks.h"
#include "platform/sha256.h"

namespace miren::platform {
namespace {

// CNG rather than CryptoAPI: it uses the processor's SHA instructions.
// One provider for the process; opening it is the costly part.
BCRYPT_ALG_HANDLE Sha256Provider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE handle = nullptr;
    if (BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0) {
      return BCRYPT_ALG_HANDLE{nullptr};
    }
    return handle;
  }();
  return provider;
}

}  // namespace

class Sha256HashHandle {
 public:
  Sha256HashHandle() {
    if (Sha256Provider() != nullptr &&
        BCryptCreateHash(Sha256Provider(), &hash_, nullptr, 0, nullptr, 0, 0) < 0) {
      hash_ = nullptr;
    }
  }
  ~Sha256HashHandle() {
    if (hash_ != nullptr) BCryptDestroyHash(hash_);
  }
  Sha256HashHandle(const Sha256HashHandle&) = delete;
  Sha256HashHandle& operator=(const Sha256HashHandle&) = delete;
  BCRYPT_HASH_HANDLE get() const { return hash_; }

 private:
  BCRYPT_HASH_HANDLE hash_ = nullptr;
};

struct Sha256Stream::State {
  Sha256HashHandle hash;
  bool ok = hash.get() != nullptr;
};

Sha256Stream::Sha256Stream() : state_(std::make_unique<State>()) {}
Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::Add(const void* data, std::size_t size) {
  auto* bytes = static_cast<UCHAR*>(const_cast<void*>(data));
  // BCryptHashData takes a ULONG length: a larger piece goes in parts.
  while (state_->ok && size > 0) {
    const ULONG part = static_cast<ULONG>(size < (1u << 30) ? size : (1u << 30));
    if (BCryptHashData(state_->hash.get(), bytes, part, 0) < 0) state_->ok = false;
    bytes += part;
    size -= part;
  }
}

bool Sha256Stream::Finish(Sha256Digest* digest) {
  if (!state_->ok) return false;
  state_->ok = false;
  return BCryptFinishHash(state_->hash.get(), digest->data(), static_cast<ULONG>(digest->size()),
                          0) >= 0;
}

bool ComputeSha256(const void* data, std::size_t size, Sha256Digest* digest) {
  Sha256Stream stream;
  stream.Add(data, size);
  return stream.Finish(digest);
}

}  // namespace miren::platform
