#include "patch/state_files.h"

#include "common/text.h"

namespace miren {

bool IsLauncherStateFile(std::string_view relativePath) {
  static constexpr std::string_view kStateFiles[] = {
      "launcher\\filecache.txt",   "launcher\\version.txt",    "launcher\\pruned.txt",
      "launcher\\patch.lock",      "launcher\\parts.txt",      "launcher\\patchnow.txt",
      "launcher\\prune-check.txt", "launcher\\prune-done.txt",
  };
  for (std::string_view file : kStateFiles) {
    if (EqualsIgnoreCaseAscii(relativePath, file)) return true;
  }
  return false;
}

}  // namespace miren
