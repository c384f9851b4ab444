#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/file_digest.h"
#include "platform/md5_stream.h"
#include "platform/posix/owned_fd.h"

namespace miren::platform {

std::string ComputeFileMd5(const std::string& path) { return ComputeFileMd5(path, nullptr); }

std::string ComputeFileMd5(const std::string& path, const DigestProgress& onBlock) {
  // A named pipe or device in place of a file would block or never end:
  // open without waiting and hash regular files only.
  OwnedFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return {};
  struct stat st;
  if (fstat(file.get(), &st) != 0) return {};
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;  // the reason callers report
    return {};
  }
  posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  Md5Stream md5;
  std::vector<char> block(kDigestBlockBytes);
  for (;;) {
    const ssize_t got = read(file.get(), block.data(), block.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    if (got == 0) break;
    md5.Update(std::string_view(block.data(), static_cast<size_t>(got)));
    if (onBlock) onBlock(static_cast<size_t>(got));
  }

  return md5.FinishHex();
}

}  // namespace miren::platform
