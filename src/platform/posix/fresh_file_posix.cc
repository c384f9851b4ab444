#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fresh_file.h"
#include "platform/posix/owned_fd.h"
#include "platform/posix/write_all.h"

namespace miren::platform {
namespace {

class PosixFreshFile final : public FreshFile {
 public:
  explicit PosixFreshFile(int fd) : fd_(fd) {}

  bool Write(const char* data, size_t size) override {
    return WriteAll(fd_.get(), std::string_view(data, size));
  }

  bool Close() override { return fd_.get() >= 0 && close(fd_.release()) == 0; }

 private:
  OwnedFd fd_;
};

}  // namespace

std::unique_ptr<FreshFile> CreateFreshFile(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode) || unlink(path.c_str()) != 0) return nullptr;
  }
  // O_EXCL with O_CREAT never follows a link: a link planted between the
  // unlink and here makes the open fail instead of writing through it.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixFreshFile>(fd);
}

}  // namespace miren::platform
