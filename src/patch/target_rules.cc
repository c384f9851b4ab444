#include "patch/target_rules.h"

#include "common/windows_names.h"
#include "patch/manifest_rules.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace miren {

std::string WhyTargetIsRefused(std::string_view gameFolder, const ManifestFile& entry) {
  if (IsLauncherStateFile(entry.path))
    return "cannot replace the launcher's own file: " + entry.path;
  if (platform::kWindowsFileNames) {
    const std::string forbidden = FindWindowsForbiddenName(entry.path);
    if (!forbidden.empty()) return "Windows cannot hold the name " + forbidden + ": " + entry.path;
  }
  platform::FileAttributes attributes;
  if (platform::GetFileAttributes(platform::NativePath(gameFolder, entry.path), &attributes) &&
      attributes.isFolder && !attributes.isReparsePoint) {
    return "cannot replace a folder with a file: " + entry.path;
  }
  return {};
}

}  // namespace miren
