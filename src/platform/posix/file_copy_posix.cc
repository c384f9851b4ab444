#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/file_copy.h"
#include "platform/posix/owned_fd.h"
#include "platform/system_error.h"

namespace miren::platform {
namespace {

constexpr size_t kCopyBlockBytes = 262144;

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t put = write(fd, data, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

// The new file, deleted again unless Finish succeeds.
class NewFile {
 public:
  NewFile(const std::string& path, mode_t mode)
      : path_(path), fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode)) {
    created_ = fd_.get() >= 0;
  }
  ~NewFile() {
    if (created_ && !kept_) {
      fd_.reset(-1);
      unlink(path_.c_str());
    }
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  bool opened() const { return created_; }
  bool Write(const char* data, size_t size) { return WriteAll(fd_.get(), data, size); }
  bool Finish(std::string* error) {
    if (fsync(fd_.get()) != 0 || close(fd_.release()) != 0) return Fail(error);
    kept_ = true;
    return true;
  }
  bool Fail(std::string* error) const {
    *error = "cannot write " + path_ + ": " + LastSystemErrorText();
    return false;
  }

 private:
  std::string path_;
  OwnedFd fd_;
  bool created_ = false;
  bool kept_ = false;
};

}  // namespace

bool CopyToNewFile(const std::string& from, const std::string& to, const CopyBlock& onBlock,
                   std::string* error) {
  auto cannotRead = [&] {
    *error = "cannot read " + from + ": " + LastSystemErrorText();
    return false;
  };
  // A named pipe or device in place of the file would block or never end.
  OwnedFd source(open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (source.get() < 0) return cannotRead();
  struct stat st;
  if (fstat(source.get(), &st) != 0) return cannotRead();
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return cannotRead();
  }
  if (!S_ISREG(st.st_mode)) {
    *error = "cannot read " + from + ": not a regular file";
    return false;
  }
  posix_fadvise(source.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  NewFile copy(to, st.st_mode & 0777);
  if (!copy.opened()) return copy.Fail(error);
  std::vector<char> block(kCopyBlockBytes);
  for (;;) {
    const ssize_t got = read(source.get(), block.data(), block.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return cannotRead();
    }
    if (got == 0) break;
    if (!copy.Write(block.data(), static_cast<size_t>(got))) return copy.Fail(error);
    if (onBlock) onBlock(std::string_view(block.data(), static_cast<size_t>(got)));
  }
  return copy.Finish(error);
}

bool WriteNewFile(const std::string& to, std::string_view contents, std::string* error) {
  NewFile file(to, 0666);
  if (!file.opened()) return file.Fail(error);
  if (!file.Write(contents.data(), contents.size())) return file.Fail(error);
  return file.Finish(error);
}

}  // namespace miren::platform
