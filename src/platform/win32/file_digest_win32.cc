#include <windows.h>
// wincrypt.h needs windows.h first.
#include <wincrypt.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "common/text.h"
#include "platform/file_blocks.h"
#include "platform/file_digest.h"
#include "platform/win32/owned_handle.h"
#include "platform/win32/wide.h"

namespace miren::platform {

class Md5CryptContext {
 public:
  Md5CryptContext() {
    if (!CryptAcquireContextW(&provider_, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
      provider_ = 0;
    }
  }
  ~Md5CryptContext() {
    if (hash_ != 0) CryptDestroyHash(hash_);
    if (provider_ != 0) CryptReleaseContext(provider_, 0);
  }
  Md5CryptContext(const Md5CryptContext&) = delete;
  Md5CryptContext& operator=(const Md5CryptContext&) = delete;

  bool CreateMd5() {
    return provider_ != 0 && CryptCreateHash(provider_, CALG_MD5, 0, 0, &hash_) && hash_ != 0;
  }
  HCRYPTHASH hash() const { return hash_; }

 private:
  HCRYPTPROV provider_ = 0;
  HCRYPTHASH hash_ = 0;
};

struct Md5Stream::State {
  Md5CryptContext context;
  bool ok = context.CreateMd5();
};

Md5Stream::Md5Stream() : state_(std::make_unique<State>()) {}
Md5Stream::~Md5Stream() = default;

void Md5Stream::Add(const void* data, std::size_t size) {
  const BYTE* bytes = static_cast<const BYTE*>(data);
  // CryptHashData takes a DWORD length: a larger piece goes in parts.
  while (state_->ok && size > 0) {
    const DWORD part = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!CryptHashData(state_->context.hash(), bytes, part, 0)) state_->ok = false;
    bytes += part;
    size -= part;
  }
}

std::string Md5Stream::Finish() {
  if (!state_->ok) return {};
  state_->ok = false;
  BYTE digest[16];
  DWORD length = sizeof digest;
  if (!CryptGetHashParam(state_->context.hash(), HP_HASHVAL, digest, &length, 0)) return {};
  return LowerHex(digest, length);
}

bool ReadFileBlocks(const std::string& path,
                    const std::function<void(const unsigned char*, std::size_t)>& onBlock) {
  OwnedHandle file(CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  // A pipe or device in place of a file would block or never end.
  if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK) return false;
  std::vector<BYTE> block(kDigestBlockBytes);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), block.data(), static_cast<DWORD>(block.size()), &got, nullptr)) {
      return false;
    }
    if (got == 0) return true;
    onBlock(block.data(), got);
  }
}

}  // namespace miren::platform
