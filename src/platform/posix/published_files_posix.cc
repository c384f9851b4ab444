#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/published_files.h"

namespace miren::platform {

bool IsReadableByEveryone(const std::string& path, bool isFolder) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  const mode_t needed = isFolder ? (S_IROTH | S_IXOTH) : S_IROTH;
  return (st.st_mode & needed) == needed;
}

bool MakeReadableByEveryone(const std::string& path, bool isFolder) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
  return chmod(path.c_str(), isFolder ? 0755 : 0644) == 0;
}

bool CreateHardLink(const std::string& existing, const std::string& link) {
  return ::link(existing.c_str(), link.c_str()) == 0;
}

bool FreeDiskBytes(const std::string& folder, std::uint64_t* bytes) {
  struct statvfs info;
  if (statvfs(folder.c_str(), &info) != 0) return false;
  *bytes = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
  return true;
}

std::string AbsoluteFolderPath(const std::string& folder) {
  char* resolved = realpath(folder.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string path(resolved);
  free(resolved);
  return path;
}

}  // namespace miren::platform
