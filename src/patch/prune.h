// Removal of stale files in the folders the manifest names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "patch/manifest.h"

namespace miren {

// Below this many manifest files the prune refuses to act: a truncated or
// mistaken manifest must not empty the game folder.
inline constexpr size_t kPruneMinimumManifestFiles = 1000;

// True when the manifest asks for deletions the prune will refuse: it has
// prune or remove lines but fewer files than the minimum.
inline bool PruneRefused(const PatchManifest& manifest) {
  const bool deletes = !manifest.pruneList.empty() || !manifest.removeList.empty();
  return deletes && manifest.files.size() < kPruneMinimumManifestFiles;
}

// The manifest's file paths, compared without case; a file on this list is
// never pruned.
class ListedPaths {
 public:
  explicit ListedPaths(const ManifestFileList& files) : files_(files) {}
  bool Contains(std::string_view path) const {
    return files_.FindWithoutCase(path) != ManifestFileList::npos;
  }

 private:
  const ManifestFileList& files_;
};

// Deletes (or, in a dry run, lists) every unlisted, unprotected file under the
// manifest's prune folders and every remove entry. `list` receives the
// relative paths; returns their count.
std::int32_t PruneStaleFiles(std::string_view gameFolder, const PatchManifest& manifest,
                             bool dryRun, std::vector<std::string>* list);

// The recursive walk of one folder (`relativeFolder` ends in '\'). True when
// the folder holds nothing any more, so the caller may remove it.
bool PruneFolder(std::string_view gameFolder, const std::string& relativeFolder,
                 const ListedPaths& listed, bool dryRun, std::vector<std::string>* list);

// Logs, screenshots, the launcher's own folder, settings, crash dumps and
// download leftovers are never deleted.
bool IsProtectedPath(std::string_view relativePath);

// The folder half of IsProtectedPath: logs, screenshots and the launcher's
// own folder, at any depth.
bool IsInProtectedFolder(std::string_view relativePath);

// True when a folder on the way to `relativePath` (or the entry itself) is a
// symbolic link: a deletion must never reach through one.
bool CrossesLink(std::string_view gameFolder, std::string_view relativePath);

}  // namespace miren
