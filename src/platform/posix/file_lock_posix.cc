#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/file_lock.h"
#include "platform/posix/owned_fd.h"

namespace miren::platform {

struct FileLock::Handle {
  OwnedFd fd;
};

FileLock::FileLock() : handle_(std::make_unique<Handle>()) {}
FileLock::~FileLock() = default;

LockOutcome FileLock::TryAcquire(const std::string& path) {
  // flock locks belong to the open file description, so a second open in the
  // same process conflicts like another process does. No link is followed
  // and no pipe is waited on.
  OwnedFd fd(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
  if (fd.get() < 0) return LockOutcome::kUnavailable;
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return LockOutcome::kUnavailable;
  while (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? LockOutcome::kHeldElsewhere : LockOutcome::kUnavailable;
  }
  handle_->fd.reset(fd.release());
  return LockOutcome::kAcquired;
}

}  // namespace miren::platform
