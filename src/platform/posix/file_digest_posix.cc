#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "common/text.h"
#include "platform/file_blocks.h"
#include "platform/file_digest.h"
#include "platform/posix/digest_context.h"
#include "platform/posix/owned_fd.h"

namespace miren::platform {
struct Md5Stream::State {
  DigestContext context{EVP_MD_CTX_new()};
  bool ok = context && EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) == 1;
};

Md5Stream::Md5Stream() : state_(std::make_unique<State>()) {}
Md5Stream::~Md5Stream() = default;

void Md5Stream::Add(const void* data, size_t size) {
  if (state_->ok && EVP_DigestUpdate(state_->context.get(), data, size) != 1) state_->ok = false;
}

std::string Md5Stream::Finish() {
  if (!state_->ok) return {};
  state_->ok = false;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(state_->context.get(), digest, &length) != 1) return {};
  return LowerHex(digest, length);
}

bool ReadFileBlocks(const std::string& path,
                    const std::function<void(const unsigned char*, std::size_t)>& onBlock) {
  // A named pipe or device in place of a file would block or never end:
  // open without waiting and read regular files only.
  OwnedFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return false;
  struct stat st;
  if (fstat(file.get(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;  // the reason callers report
    return false;
  }
  posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  // Not zeroed: every byte handed on was read first, and a check of many
  // small files would spend its time clearing blocks.
  auto block = std::make_unique_for_overwrite<unsigned char[]>(kDigestBlockBytes);
  for (;;) {
    const ssize_t got = read(file.get(), block.get(), kDigestBlockBytes);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    onBlock(block.get(), static_cast<size_t>(got));
  }
}

}  // namespace miren::platform
