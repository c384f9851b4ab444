// From the index the manifest names to every chunk of the file: a group
// whose key the local file's chunks give is taken from them, every other
// group's part is fetched (on the helpers' threads) and checked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "patch/delta/chunk_fetcher.h"
#include "patch/delta/chunk_index.h"

namespace miren::delta {

struct LocalChunk {
  platform::Sha256Digest sha256{};
  std::uint32_t size = 0;
  std::uint64_t offset = 0;
};

// The chunks of the native file `path` cut with `params`; what was read
// before an error or a stop when it cannot be read whole; none when it is missing.
std::vector<LocalChunk> CutLocalFile(const std::string& path, const ChunkParams& params,
                                     const std::function<bool()>& stop);

// Chunks of groups found locally get kUnknownStoredSize. `fetchedBytes`
// (may be null) counts the parts' bytes.
bool ResolveIndex(const TopIndex& top, const std::vector<LocalChunk>& local, ChunkFetcher& fetcher,
                  const ChunkFetcherFactory& helpers, int threads,
                  std::atomic<std::uint64_t>* fetchedBytes, ChunkIndex* index, std::string* error);

}  // namespace miren::delta
