#include <windows.h>
// wincrypt.h needs windows.h first.
#include <wincrypt.h>

#include <cstdio>
#include <vector>

#include "platform/file_digest.h"
#include "platform/win32/owned_handle.h"
#include "platform/win32/wide.h"

namespace miren::platform {
namespace {

class CryptContext {
 public:
  CryptContext() {
    if (!CryptAcquireContextW(&provider_, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
      provider_ = 0;
    }
  }
  ~CryptContext() {
    if (hash_ != 0) CryptDestroyHash(hash_);
    if (provider_ != 0) CryptReleaseContext(provider_, 0);
  }
  CryptContext(const CryptContext&) = delete;
  CryptContext& operator=(const CryptContext&) = delete;

  bool CreateMd5() {
    return provider_ != 0 && CryptCreateHash(provider_, CALG_MD5, 0, 0, &hash_) && hash_ != 0;
  }
  HCRYPTHASH hash() const { return hash_; }

 private:
  HCRYPTPROV provider_ = 0;
  HCRYPTHASH hash_ = 0;
};

}  // namespace

std::string ComputeFileMd5(const std::string& path) {
  OwnedHandle file(CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  // A pipe or device in place of a file would block or never end.
  if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK) return {};

  CryptContext context;
  if (!context.CreateMd5()) return {};

  std::vector<BYTE> block(kDigestBlockBytes);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), block.data(), static_cast<DWORD>(block.size()), &got, nullptr)) {
      return {};
    }
    if (got == 0) break;
    if (!CryptHashData(context.hash(), block.data(), got, 0)) return {};
  }

  BYTE digest[16];
  DWORD length = sizeof digest;
  if (!CryptGetHashParam(context.hash(), HP_HASHVAL, digest, &length, 0)) return {};
  std::string text;
  text.reserve(length * 2);
  for (DWORD i = 0; i < length; ++i) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", digest[i]);
    text.append(hex, 2);
  }
  return text;
}

}  // namespace miren::platform
