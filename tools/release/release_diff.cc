/*
 * Compares two manifests by lowercased path and sorts the differences into downloads, deletions,
 * leftovers and likely renames; a second function works out which paths the newer manifest should
 * tell clients to remove. Both share the same folder test and the same notion of a protected path.
 * The added and changed lists point into `after`, so that manifest has to outlive the diff.
 */
#include "tools/release/release_diff.h"

#include <map>
#include <set>

#include "common/text.h"
#include "patch/prune.h"

namespace miren::tools {
namespace {

// Both arguments must be lowercased already. With the folder "data", "data\x.bin" is inside,
// "database.bin" fails the separator test, and "data\" is too short to name anything in the
// folder.
bool InsideAnyFolder(const std::string& lowerPath, const std::vector<std::string>& lowerFolders) {
  for (const std::string& folder : lowerFolders) {
    if (lowerPath.size() > folder.size() + 1 && lowerPath.compare(0, folder.size(), folder) == 0 &&
        lowerPath[folder.size()] == '\\') {
      return true;
    }
  }
  return false;
}

}  // namespace

ReleaseDiff DiffManifests(const PatchManifest& before, const PatchManifest& after) {
  ReleaseDiff diff;
  std::map<std::string, const ManifestFile*> old;
  for (const ManifestFile& file : before.files) old.emplace(LowerAscii(file.path), &file);
  std::set<std::string> listed;
  for (const ManifestFile& file : after.files) {
    const std::string lower = LowerAscii(file.path);
    if (!listed.insert(lower).second) continue;  // a repeated entry is fetched once
    const auto it = old.find(lower);
    if (it == old.end()) {
      diff.added.push_back(&file);
    } else if (it->second->md5 != file.md5 || it->second->size != file.size) {
      diff.changed.push_back(&file);
    } else {
      continue;
    }
    // Reached only for added and changed files, and adds the new size: a file growing from 30 to
    // 31 bytes costs 31.
    diff.downloadBytes += file.size;
  }

  diff.pruneRefused = PruneRefused(after);
  std::vector<std::string> pruneFolders;
  for (const std::string& folder : after.pruneList) pruneFolders.push_back(LowerAscii(folder));
  std::set<std::string> removals;
  for (const std::string& path : after.removeList) removals.insert(LowerAscii(path));

  // Each old file that is no longer listed lands in exactly one list. Pruning is tested before
  // removal, so a path covered by both counts as pruned. A refused prune or a protected path sends
  // the file to the orphaned list.
  for (const auto& [lower, file] : old) {
    if (listed.count(lower)) continue;
    const bool protectedPath = IsProtectedPath(file->path);
    if (!diff.pruneRefused && !protectedPath && InsideAnyFolder(lower, pruneFolders)) {
      diff.pruned.push_back(file->path);
    } else if (!diff.pruneRefused && !protectedPath && removals.count(lower)) {
      diff.removed.push_back(file->path);
    } else {
      diff.orphaned.push_back(file->path);
    }
  }
  // When several vanished files share digest and size, the first in lowercased path order is kept,
  // and every matching added file is paired with that one.
  std::map<std::pair<std::string, std::uint64_t>, const ManifestFile*> gone;
  for (const auto& [lower, file] : old) {
    if (!listed.count(lower))
      gone.emplace(std::make_pair(std::string(file->md5), file->size), file);
  }
  for (const ManifestFile* file : diff.added) {
    const auto it = gone.find({std::string(file->md5), file->size});
    if (it != gone.end()) diff.renamed.push_back({it->second->path, file->path});
  }
  return diff;
}

std::vector<std::string> VanishedPaths(const PatchManifest& before, const PatchManifest& after) {
  std::set<std::string> taken;  // listed, removed already, or chosen
  for (const ManifestFile& file : after.files) taken.insert(LowerAscii(file.path));
  for (const std::string& path : after.removeList) taken.insert(LowerAscii(path));
  std::vector<std::string> pruneFolders;
  for (const std::string& folder : after.pruneList) pruneFolders.push_back(LowerAscii(folder));
  std::vector<std::string> vanished;
  auto consider = [&](const std::string& path) {
    const std::string lower = LowerAscii(path);
    if (IsProtectedPath(path) || InsideAnyFolder(lower, pruneFolders)) return;
    // The insert both tests and records: a path that is listed, already removed or chosen earlier
    // fails it, which also drops repeats that differ only in case.
    if (taken.insert(lower).second) vanished.push_back(path);
  };
  for (const ManifestFile& file : before.files) consider(file.path);
  for (const std::string& path : before.removeList) consider(path);
  return vanished;
}

}  // namespace miren::tools
