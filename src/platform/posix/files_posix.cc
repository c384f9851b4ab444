#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

#include "platform/files.h"
#include "platform/posix/file_time.h"
#include "platform/posix/owned_fd.h"
#include "platform/posix/write_all.h"

namespace miren::platform {
namespace {

void FillAttributes(const struct stat& st, FileAttributes* attributes) {
  attributes->size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  attributes->lastWriteTime = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  attributes->isFolder = S_ISDIR(st.st_mode);
  attributes->readOnly = (st.st_mode & S_IWUSR) == 0;
  attributes->isReparsePoint = S_ISLNK(st.st_mode);
  attributes->isSpecial = !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode);
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

enum class Durability { kFlushed, kRenamed };

// Writes `contents` to a new file beside `target` and renames it onto
// `target`. `mode` keeps an existing file's permissions; without it the new
// file gets the usual ones. kFlushed also waits for the bytes and the new
// name to reach the disk, so even a power cut keeps one whole version.
bool ReplaceThroughTemporary(const std::string& target, const FilePieces& next,
                             std::optional<mode_t> mode, Durability durability) {
  const bool flush = durability == Durability::kFlushed;
  static std::atomic<unsigned> sequence{0};
  const std::string temporary = target + "." + std::to_string(getpid()) + "-" +
                                std::to_string(sequence.fetch_add(1)) + ".tmp";
  OwnedFd file(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    mode.value_or(0666)));
  if (file.get() < 0) return false;
  bool ok = !mode || fchmod(file.get(), *mode) == 0;
  ok = ok && next([&file](std::string_view piece) { return WriteAll(file.get(), piece); });
  ok = ok && (!flush || fsync(file.get()) == 0);
  ok = close(file.release()) == 0 && ok;
  if (!ok || rename(temporary.c_str(), target.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  if (!flush) return true;
  // Best effort: make the new name itself survive a power cut.
  OwnedFd folder(open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) fsync(folder.get());
  return true;
}

// Contents already whole, as one piece.
FilePieces WholeContents(std::string_view contents) {
  return [contents](const PieceWriter& write) { return write(contents); };
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

bool GetFileAttributes(const std::string& path, FileAttributes* attributes) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  FillAttributes(st, attributes);
  return true;
}

bool GetFileIdentity(const std::string& path, FileIdentity* identity) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  identity->device = static_cast<std::uint64_t>(st.st_dev);
  identity->file = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries) {
  entries->clear();
  std::unique_ptr<DIR, DirCloser> dir(opendir(path.c_str()));
  if (!dir) return false;
  const int dirFd = dirfd(dir.get());
  while (struct dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    FolderEntry folderEntry;
    folderEntry.name = name;
    FillAttributes(st, &folderEntry.attributes);
    entries->push_back(std::move(folderEntry));
  }
  return true;
}

bool CreateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0777) == 0) return true;
  struct stat st;
  return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return unlink(path.c_str()) == 0;
}

bool ClearReadOnly(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
  return chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool RemoveFolder(const std::string& path) { return rmdir(path.c_str()) == 0; }

bool MoveFileReplacing(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

void KeepExecutePermission(const std::string& from, const std::string& to) {
  constexpr mode_t kExecute = S_IXUSR | S_IXGRP | S_IXOTH;
  struct stat source;
  struct stat destination;
  if (lstat(from.c_str(), &source) != 0 || !S_ISREG(source.st_mode) ||
      (source.st_mode & kExecute) == 0 || lstat(to.c_str(), &destination) != 0 ||
      !S_ISREG(destination.st_mode)) {
    return;
  }
  chmod(to.c_str(), (destination.st_mode & 07777) | (source.st_mode & kExecute));
}

void AddExecutePermission(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0) return;  // already chosen
  // Read bits shifted onto the execute bits of the same class.
  const mode_t execute = (st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) >> 2;
  chmod(path.c_str(), (st.st_mode & 07777) | execute);
}

bool ReadWholeFile(const std::string& path, std::string* contents) {
  return ReadFileHead(path, std::numeric_limits<std::uint64_t>::max(), contents, nullptr);
}

bool WriteWholeFile(const std::string& path, const std::string& contents) {
  OwnedFd file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (file.get() < 0) return false;
  if (!WriteAll(file.get(), contents)) return false;
  return close(file.release()) == 0;
}

bool ReadFileHead(const std::string& path, std::uint64_t limit, std::string* contents,
                  std::uint64_t* fileSize) {
  contents->clear();
  if (fileSize) *fileSize = 0;
  // A named pipe or device in place of the file would block or never end:
  // open without waiting and read regular files only.
  OwnedFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return false;
  struct stat st;
  if (fstat(file.get(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;  // the reason callers report
    return false;
  }
  if (fileSize) *fileSize = static_cast<std::uint64_t>(st.st_size);
  contents->reserve(static_cast<size_t>(std::min<std::uint64_t>(st.st_size, limit)));
  char buffer[65536];
  while (contents->size() < limit) {
    const std::uint64_t wanted = std::min<std::uint64_t>(sizeof buffer, limit - contents->size());
    const ssize_t got = read(file.get(), buffer, static_cast<size_t>(wanted));
    if (got < 0) {
      if (errno == EINTR) continue;
      contents->clear();
      return false;
    }
    if (got == 0) break;
    contents->append(buffer, static_cast<size_t>(got));
  }
  return true;
}

bool ReadFileInPieces(const std::string& path,
                      const std::function<bool(std::string_view piece)>& consume) {
  // Like ReadFileHead: no waiting on a named pipe or device, regular files only.
  OwnedFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return false;
  struct stat st;
  if (fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    if (!consume(std::string_view(buffer, static_cast<size_t>(got)))) return false;
  }
}

bool ReplaceFileContents(const std::string& path, std::string_view contents) {
  // A symbolic link stays a link: the file it points to is replaced.
  std::string target = path;
  struct stat st;
  bool exists = lstat(path.c_str(), &st) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) return false;
    target = resolved;
    exists = stat(target.c_str(), &st) == 0;
  }
  // Read-only is the owner's write bit, as everywhere in the system (not
  // access(), which lets root write anything).
  if (exists && (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;  // the reason callers report
    return false;
  }
  return ReplaceThroughTemporary(target, WholeContents(contents),
                                 exists ? std::optional<mode_t>(st.st_mode & 07777) : std::nullopt,
                                 Durability::kFlushed);
}

bool ReplaceFileWhole(const std::string& path, std::string_view contents) {
  return ReplaceFileWholeInPieces(path, WholeContents(contents));
}

bool ReplaceFileWholeInPieces(const std::string& path, const FilePieces& produce) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EISDIR;  // the reason a caller shows
    return false;
  }
  // What is replaced here can be made again (a cache, a version that at
  // worst makes the next run check everything, a report): waiting for the
  // disk on every run would cost more than a power cut does.
  return ReplaceThroughTemporary(path, produce, std::nullopt, Durability::kRenamed);
}

}  // namespace miren::platform
