// What moving a client from one manifest to the next costs and deletes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "patch/manifest.h"

namespace miren::tools {

struct ReleaseDiff {
  std::vector<const ManifestFile*> added;    // in the new manifest only
  std::vector<const ManifestFile*> changed;  // listed in both, other digest or size
  std::uint64_t downloadBytes = 0;
  std::vector<std::string> pruned;    // old files the new prune folders delete
  std::vector<std::string> removed;   // old files the new remove lines delete
  std::vector<std::string> orphaned;  // old files no longer listed that stay on clients
  // New files with the digest and size of an old file no longer listed:
  // most likely that file under a new name (clients still download it).
  struct Rename {
    std::string from;
    std::string to;
  };
  std::vector<Rename> renamed;
  // The new manifest has prune or remove lines but too few files for the
  // launcher to act on them: nothing is deleted.
  bool pruneRefused = false;
};

// Compares as the launcher does: paths without case; a client on the old
// release holds exactly the files `before` lists.
ReleaseDiff DiffManifests(const PatchManifest& before, const PatchManifest& after);

// The paths `after` should name in "remove" lines so that clients on
// `before` lose what the new release no longer has: the files `before`
// lists and `after` does not, outside `after`'s prune folders and the
// launcher's protected paths, and `before`'s own remove entries (clients
// that skip a release still get them), without those `after` lists or
// removes already. In `before`'s order, each path once.
std::vector<std::string> VanishedPaths(const PatchManifest& before, const PatchManifest& after);

}  // namespace miren::tools
