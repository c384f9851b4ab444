// What the fuzz drivers share: the check that turns a broken invariant into a
// crash the driver saves, and a private scratch folder for drivers that go
// through real files.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace miren::fuzz {

inline void Check(bool condition) {
  if (!condition) std::abort();
}

// A folder of this process's own under the temporary folder, removed with
// everything in it when the driver ends.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name)
      : folder_(std::filesystem::temp_directory_path() /
                ("miren-" + name + "-fuzz-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string File(const std::string& name) const { return (folder_ / name).string(); }

 private:
  std::filesystem::path folder_;
};

}  // namespace miren::fuzz
