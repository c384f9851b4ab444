#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/owned_fd.h"
#include "platform/private_file.h"
#include "platform/system_error.h"

namespace miren::platform {

bool WritePrivateFile(const std::string& path, std::string_view contents, std::string* error) {
  // The mode is given at creation, so the file is never readable by others,
  // not even for a moment; fchmod then undoes a umask that took bits away
  // from the owner.
  OwnedFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  bool ok = fd.get() >= 0;
  const bool created = ok;
  ok = ok && fchmod(fd.get(), 0600) == 0;
  const char* data = contents.data();
  std::size_t left = contents.size();
  while (ok && left > 0) {
    const ssize_t put = write(fd.get(), data, left);
    if (put < 0 && errno == EINTR) continue;
    ok = put > 0;
    if (ok) {
      data += put;
      left -= static_cast<std::size_t>(put);
    }
  }
  ok = ok && fsync(fd.get()) == 0 && close(fd.release()) == 0;
  if (ok) return true;
  *error = "cannot write " + path + ": " + LastSystemErrorText();
  fd.reset(-1);
  if (created) unlink(path.c_str());
  return false;
}

bool IsPrivateFile(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 077) == 0;
}

}  // namespace miren::platform
