#include "patch/uninstall.h"

#include <algorithm>
#include <set>

#include "common/text.h"
#include "patch/local_state.h"
#include "patch/manifest.h"
#include "patch/prune.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace miren {
namespace {

constexpr char kLauncherFolder[] = "launcher";
constexpr char kOldSuffix[] = ".old";

// A path that names one file below the game folder by its own names: no
// drive, no root, no empty, "." or ".." name, no NUL. '/' counts as a
// separator too, since a native path would take it as one.
bool IsPlainRelativePath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  if (path.empty() || path.find(':') != std::string::npos || path.find('\0') != std::string::npos) {
    return false;
  }
  size_t start = 0;
  for (;;) {
    const size_t end = path.find('\\', start);
    const std::string_view name = std::string_view(path).substr(start, end - start);
    if (name.empty() || name == "." || name == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// Every folder on the way to `relativePath`, for removal once empty.
void AddParentFolders(std::string_view relativePath, std::set<std::string>* folders) {
  for (size_t end = relativePath.find('\\'); end != std::string_view::npos;
       end = relativePath.find('\\', end + 1)) {
    folders->insert(std::string(relativePath.substr(0, end)));
  }
}

// Adds every file under the launcher's folder; a link is left, and with it
// the folders that hold it.
void PlanLauncherFolder(std::string_view gameFolder, const std::string& relativeFolder,
                        std::vector<std::string>* files, std::set<std::string>* folders) {
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(platform::NativePath(gameFolder, relativeFolder), &entries)) return;
  folders->insert(relativeFolder);
  for (const platform::FolderEntry& entry : entries) {
    if (entry.attributes.isReparsePoint || entry.name.find('\\') != std::string::npos) continue;
    const std::string rel = relativeFolder + "\\" + entry.name;
    if (entry.attributes.isFolder) {
      PlanLauncherFolder(gameFolder, rel, files, folders);
    } else if (!entry.attributes.isSpecial) {
      files->push_back(rel);
    }
  }
}

}  // namespace

bool IsInstalledFolder(std::string_view gameFolder) {
  return !CrossesLink(gameFolder, kInstallMarkerFile) &&
         platform::IsPlainFile(platform::NativePath(gameFolder, kInstallMarkerFile));
}

std::vector<std::string> ReadCachedPaths(std::string_view gameFolder) {
  std::string text;
  std::vector<std::string> paths;
  if (!platform::ReadWholeFile(platform::NativePath(gameFolder, kFileCacheFile), &text)) {
    return paths;
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    FileCacheLine parsed;
    if (ParseFileCacheLine(line, &parsed) && !parsed.path.empty()) paths.emplace_back(parsed.path);
  }
  return paths;
}

UninstallPlan PlanUninstall(std::string_view gameFolder) {
  UninstallPlan plan;
  std::set<std::string> folders;
  std::set<std::string> planned;  // lower-cased, so a path listed twice goes once
  auto add = [&](const std::string& rel) {
    const std::string native = platform::NativePath(gameFolder, rel);
    if (!platform::IsPlainFile(native) || platform::IsRunningExecutable(native)) return;
    if (!planned.insert(LowerAscii(rel)).second) return;
    plan.files.push_back(rel);
    AddParentFolders(rel, &folders);
  };
  for (std::string rel : ReadCachedPaths(gameFolder)) {
    if (!IsPlainRelativePath(rel)) continue;
    std::replace(rel.begin(), rel.end(), '/', '\\');
    // The launcher's folder goes whole below; a player's folders stay.
    if (IsInProtectedFolder(rel) || CrossesLink(gameFolder, rel)) continue;
    add(rel);
    add(rel + kPartSuffix);
    add(rel + kOldSuffix);
  }
  if (!CrossesLink(gameFolder, kLauncherFolder)) {
    PlanLauncherFolder(gameFolder, kLauncherFolder, &plan.files, &folders);
  }
  plan.folders.assign(folders.begin(), folders.end());
  // Deepest first: a folder is removed after the folders inside it.
  std::stable_sort(
      plan.folders.begin(), plan.folders.end(), [](const std::string& a, const std::string& b) {
        return std::count(a.begin(), a.end(), '\\') > std::count(b.begin(), b.end(), '\\');
      });
  return plan;
}

std::vector<std::string> CarryOutUninstall(std::string_view gameFolder, const UninstallPlan& plan) {
  std::vector<std::string> failed;
  for (const std::string& rel : plan.files) {
    const std::string native = platform::NativePath(gameFolder, rel);
    platform::FileAttributes attributes;
    if (!platform::GetFileAttributes(native, &attributes)) continue;  // already gone
    if (attributes.readOnly) platform::ClearReadOnly(native);
    if (!platform::DeleteFile(native)) failed.push_back(rel);
  }
  // Only an empty folder goes; one that still holds anything stays.
  for (const std::string& rel : plan.folders) {
    platform::RemoveFolder(platform::NativePath(gameFolder, rel));
  }
  return failed;
}

}  // namespace miren
