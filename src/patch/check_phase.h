// The check phase of a patch run: which manifest files differ from the disk.
// Files the cache cannot vouch for are hashed on several threads; progress
// still goes out one message per file, in manifest order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "patch/local_state.h"
#include "patch/run_state.h"

namespace miren {

inline constexpr std::int32_t kMaxCheckThreads = 16;

// Threads that hash during the check: one per processor, 1..kMaxCheckThreads.
std::int32_t CheckThreadCount(unsigned processors);

struct CheckOutcome {
  // Indexes into manifest.files, in manifest order; a path listed twice
  // appears once.
  ManifestFileIndexes needed;
  std::uint64_t bytesTotal = 0;  // manifest sizes of the needed files
  bool cancelled = false;
};

// Decides every manifest file (up to a cancel), with context.checkThreads
// threads, updating `cache` with every digest it computes. A file's
// "checking" message goes out once every file before it is decided, so the
// index never goes back. On a cancel, `needed` holds the files found so far.
CheckOutcome CheckManifestFiles(const PatchRunContext& context, FileCache* cache);

}  // namespace miren
