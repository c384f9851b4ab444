// Keeping the chunk store small: what the last published releases use
// stays, everything else in the store goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace miren::tools {

inline constexpr std::int32_t kDefaultKeptReleases = 3;

struct GcResult {
  std::size_t releasesKept = 0;
  std::size_t indexesKept = 0;
  std::size_t chunksKept = 0;
  std::size_t chunksDeleted = 0;
  std::size_t indexesDeleted = 0;
  std::size_t recordsDeleted = 0;
  std::uint64_t bytesDeleted = 0;
  std::vector<std::string> failures;  // one text per object that could not be deleted
};

// Deletes the chunks and indexes that neither the last `keep` release
// records nor the live manifest.txt's "delta" lines use, and the older
// records. Deletes nothing when a kept index is missing or damaged (its
// chunks cannot be told). Holds the store's lock.
bool CollectGarbage(const std::string& webRoot, std::int32_t keep, GcResult* result,
                    std::string* error);

}  // namespace miren::tools
