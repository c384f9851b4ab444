#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/file_copy_parts.h"
#include "platform/posix/owned_fd.h"
#include "platform/posix/write_all.h"

namespace miren::platform {
namespace {

class PosixNewFile : public NewFile {
 public:
  PosixNewFile(const std::string& path, int fd) : path_(path), fd_(fd) {}
  ~PosixNewFile() override {
    if (!kept_) {
      fd_.reset(-1);
      unlink(path_.c_str());
    }
  }
  PosixNewFile(const PosixNewFile&) = delete;
  PosixNewFile& operator=(const PosixNewFile&) = delete;

  bool Write(const char* data, std::size_t size) override {
    return WriteAll(fd_.get(), std::string_view(data, size));
  }
  bool Keep() override {
    if (fsync(fd_.get()) != 0 || close(fd_.release()) != 0) return false;
    kept_ = true;
    return true;
  }

 private:
  std::string path_;
  OwnedFd fd_;
  bool kept_ = false;
};

// The permissions are given at creation; O_EXCL never overwrites a file.
std::unique_ptr<NewFile> CreateWithMode(const std::string& to, mode_t mode) {
  const int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixNewFile>(to, fd);
}

class PosixCopySource : public CopySource {
 public:
  PosixCopySource(int fd, mode_t mode) : fd_(fd), mode_(mode) {}

  bool Read(char* buffer, std::size_t size, std::size_t* got) override {
    for (;;) {
      const ssize_t count = read(fd_.get(), buffer, size);
      if (count >= 0) {
        *got = static_cast<std::size_t>(count);
        return true;
      }
      if (errno != EINTR) return false;
    }
  }
  std::unique_ptr<NewFile> CreateCopy(const std::string& to) const override {
    return CreateWithMode(to, mode_);
  }

 private:
  OwnedFd fd_;
  mode_t mode_;
};

// Closes the source without losing why it was refused.
std::unique_ptr<CopySource> Refuse(OwnedFd& source, int reason) {
  source.reset(-1);
  errno = reason;
  return nullptr;
}

}  // namespace

std::unique_ptr<CopySource> OpenCopySource(const std::string& from, CopySourceProblem* problem) {
  *problem = CopySourceProblem::kSystemError;
  // A named pipe or device in place of the file would block or never end.
  OwnedFd source(open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (source.get() < 0) return nullptr;
  struct stat st;
  if (fstat(source.get(), &st) != 0) return Refuse(source, errno);
  if (S_ISDIR(st.st_mode)) return Refuse(source, EISDIR);
  if (!S_ISREG(st.st_mode)) {
    *problem = CopySourceProblem::kNotRegular;
    return nullptr;
  }
  posix_fadvise(source.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  *problem = CopySourceProblem::kNone;
  return std::make_unique<PosixCopySource>(source.release(), st.st_mode & 0777);
}

std::unique_ptr<NewFile> CreateNewFile(const std::string& to) { return CreateWithMode(to, 0666); }

}  // namespace miren::platform
