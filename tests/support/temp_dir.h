// A real temporary folder for a test, removed with everything in it.
#pragma once

#include <string>
#include <string_view>

namespace miren::testing {

class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  // The folder's native path with its trailing separator (a game folder).
  const std::string& path() const { return path_; }

  // Native path of a '\'- or '/'-separated relative path inside the folder.
  std::string Native(std::string_view relativePath) const;

 private:
  std::string path_;
};

}  // namespace miren::testing
