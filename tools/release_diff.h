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
  // The new manifest has prune or remove lines but too few files for the
  // launcher to act on them: nothing is deleted.
  bool pruneRefused = false;
};

// Compares as the launcher does: paths without case; a client on the old
// release holds exactly the files `before` lists.
ReleaseDiff DiffManifests(const PatchManifest& before, const PatchManifest& after);

}  // namespace miren::tools
