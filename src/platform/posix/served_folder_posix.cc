#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/owned_fd.h"
#include "platform/served_folder.h"

namespace miren::platform {
namespace {

class PosixServedFile final : public ServedFile {
 public:
  PosixServedFile(int fd, std::uint64_t size, std::int64_t modified)
      : file_(fd), size_(size), modified_(modified) {}
  std::uint64_t size() const override { return size_; }
  std::int64_t modifiedUnixSeconds() const override { return modified_; }
  bool ReadAt(std::uint64_t offset, char* buffer, std::size_t length, std::size_t* got) override {
    const ssize_t read = pread(file_.get(), buffer, length, static_cast<off_t>(offset));
    if (read <= 0) return false;
    *got = static_cast<std::size_t>(read);
    return true;
  }

 private:
  OwnedFd file_;
  std::uint64_t size_;
  std::int64_t modified_;
};

class PosixServedFolder final : public ServedFolder {
 public:
  explicit PosixServedFolder(int root) : root_(root) {}

  // One component at a time without following links, so the answer is
  // always a regular file that really lies inside the served folder.
  std::unique_ptr<ServedFile> Open(const std::vector<std::string>& components) const override {
    OwnedFd folder(dup(root_.get()));
    if (folder.get() < 0) return nullptr;
    for (size_t i = 0; i + 1 < components.size(); ++i) {
      const int next = openat(folder.get(), components[i].c_str(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (next < 0) return nullptr;
      folder.reset(next);
    }
    // O_NONBLOCK keeps a FIFO from stalling the thread; regular files ignore it.
    OwnedFd file(openat(folder.get(), components.back().c_str(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) return nullptr;
    struct stat st;
    if (fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    return std::make_unique<PosixServedFile>(file.release(), static_cast<std::uint64_t>(st.st_size),
                                             st.st_mtim.tv_sec);
  }

 private:
  OwnedFd root_;
};

}  // namespace

std::unique_ptr<ServedFolder> OpenServedFolder(const std::string& root) {
  const int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return nullptr;
  return std::make_unique<PosixServedFolder>(folder);
}

}  // namespace miren::platform
