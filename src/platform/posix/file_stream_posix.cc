#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/file_stream.h"

namespace miren::platform {

bool FileStream::Open(const std::string& path, Mode mode) {
  Close();
  failed_ = false;
  // A named pipe in place of the file would block: open without waiting.
  int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  if (mode == Mode::kRead) flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  if (mode == Mode::kUpdate) flags = O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
  if (mode == Mode::kAppend)
    flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  const int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) return false;
  if (mode != Mode::kWrite) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  handle_ = fd;
  return true;
}

std::size_t FileStream::Read(void* out, std::size_t count) {
  if (!isOpen()) return 0;
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got =
        read(static_cast<int>(handle_), static_cast<char*>(out) + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed_ = true;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

bool FileStream::Write(const void* data, std::size_t count) {
  if (!isOpen()) return false;
  std::size_t done = 0;
  while (done < count) {
    const ssize_t put =
        write(static_cast<int>(handle_), static_cast<const char*>(data) + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      failed_ = true;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

bool FileStream::Seek(std::uint64_t offset) {
  return isOpen() && lseek(static_cast<int>(handle_), static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool FileStream::Truncate(std::uint64_t size) {
  return isOpen() && ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) == 0;
}

bool FileStream::Size(std::uint64_t* size) const {
  struct stat st;
  if (!isOpen() || fstat(static_cast<int>(handle_), &st) != 0) return false;
  *size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool FileStream::Close() {
  if (!isOpen()) return !failed_;
  const bool closed = close(static_cast<int>(std::exchange(handle_, kClosed))) == 0;
  return closed && !failed_;
}

}  // namespace miren::platform
