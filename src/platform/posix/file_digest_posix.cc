#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/file_digest.h"
#include "platform/posix/owned_fd.h"

namespace miren::platform {
namespace {

struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

std::string ComputeFileMd5(const std::string& path) {
  // A named pipe or device in place of a file would block or never end:
  // open without waiting and hash regular files only.
  OwnedFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return {};
  struct stat st;
  if (fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return {};

  // Not zeroed: every byte hashed was read first, and a check of many
  // small files would spend its time clearing blocks.
  auto block = std::make_unique_for_overwrite<unsigned char[]>(kDigestBlockBytes);
  for (;;) {
    const ssize_t got = read(file.get(), block.get(), kDigestBlockBytes);
    if (got < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    if (got == 0) break;
    if (EVP_DigestUpdate(context.get(), block.get(), static_cast<size_t>(got)) != 1) return {};
  }

  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return {};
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
