#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "platform/paths.h"

namespace miren::platform {

const char kNativeSeparator = '/';
const bool kWindowsFileNames = false;

std::string ExecutablePath() {
  // The link target can be longer than any fixed buffer: grow until it fits.
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

bool IsRunningExecutable(const std::string& path) {
  // The same file under any name: a hard link counts, a symbolic link does not
  // (replacing the link leaves the running file alone).
  struct stat self;
  struct stat entry;
  return stat("/proc/self/exe", &self) == 0 && lstat(path.c_str(), &entry) == 0 &&
         self.st_dev == entry.st_dev && self.st_ino == entry.st_ino;
}

std::string GetCurrentFolder() {
  std::vector<char> buffer(PATH_MAX);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

bool SetCurrentFolder(const std::string& folder) { return chdir(folder.c_str()) == 0; }

std::string ToNativeSeparators(std::string_view path) {
  std::string native(path);
  for (char& c : native) {
    if (c == '\\') c = kNativeSeparator;
  }
  return native;
}

std::string NativePath(std::string_view gameFolder, std::string_view relativePath) {
  std::string native;
  native.reserve(gameFolder.size() + relativePath.size());
  native.append(gameFolder);
  for (char c : relativePath) native.push_back(c == '\\' ? kNativeSeparator : c);
  return native;
}

}  // namespace miren::platform
