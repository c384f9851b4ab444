// What a patch run can build needed files from besides whole downloads: the
// chunk indexes the manifest names, and files already on disk with the
// digest of a needed file (a file renamed or copied by the new release).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "patch/local_state.h"
#include "patch/manifest.h"
#include "patch/run_state.h"

namespace miren {

struct LocalSources {
  // Keyed by the manifest path as the "file" line spells it.
  std::unordered_map<std::string, const ManifestDelta*> deltas;
  // A digest a needed file has -> native paths of files that may hold it.
  std::unordered_multimap<std::string, std::string> copies;
};

// From the manifest (its "delta" lines, unless the run has them off) and
// the cache after the check phase: up-to-date manifest files and files of
// the last release that the cache knows, for the digests `needed` wants.
LocalSources FindLocalSources(const PatchRunContext& context, const FileCache& cache,
                              const ManifestFileIndexes& needed);

}  // namespace miren
