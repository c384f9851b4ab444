#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/file_digest.h"
#include "platform/posix/owned_fd.h"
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

std::string ComputeFileSha256(const std::string& path) {
  // A named pipe or device in place of a file would block or never end.
  OwnedFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return {};
  struct stat st;
  if (fstat(file.get(), &st) != 0) return {};
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return {};
  }
  posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  Sha256Stream digest;
  auto block = std::make_unique_for_overwrite<unsigned char[]>(kDigestBlockBytes);
  for (;;) {
    const ssize_t got = read(file.get(), block.get(), kDigestBlockBytes);
    if (got < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    if (got == 0) break;
    digest.Add(block.get(), static_cast<std::size_t>(got));
  }
  return digest.FinishHex();
}

}  // namespace miren::platform
