#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "platform/files.h"
#include "platform/user_folders.h"

namespace miren::platform {
namespace {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && *found->pw_dir) {
    return found->pw_dir;
  }
  return {};
}

std::string RemoveTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The documents entry of the user's folder list ("user-dirs.dirs", written by
// xdg-user-dirs-update): XDG_DOCUMENTS_DIR="$HOME/..." or an absolute path.
// Empty when the list has no usable entry.
std::string DocumentsFromUserDirs(const std::string& text, const std::string& home) {
  std::string result;
  size_t begin = 0;
  while (begin <= text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = TrimSpace(std::string_view(text).substr(begin, end - begin));
    begin = end + 1;
    constexpr std::string_view kName = "XDG_DOCUMENTS_DIR=";
    if (!line.starts_with(kName)) continue;
    std::string_view value = line.substr(kName.size());
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    std::string path;
    if (value == "$HOME" || value.starts_with("$HOME/")) {
      path = home + std::string(value.substr(5));
    } else if (value.starts_with("/")) {
      path = std::string(value);
    } else {
      continue;  // not a form the list is written in
    }
    result = RemoveTrailingSlashes(path);  // a later line overrides an earlier one
  }
  return result;
}

}  // namespace

bool GetDocumentsFolder(std::string* folder) {
  folder->clear();
  const std::string home = RemoveTrailingSlashes(HomeFolder());
  if (home.empty()) return false;
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  const std::string configFolder =
      (configHome && configHome[0] == '/') ? std::string(configHome) : home + "/.config";
  std::string userDirs;
  if (ReadWholeFile(configFolder + "/user-dirs.dirs", &userDirs)) {
    *folder = DocumentsFromUserDirs(userDirs, home);
  }
  if (folder->empty()) *folder = home + "/Documents";
  return true;
}

}  // namespace miren::platform
