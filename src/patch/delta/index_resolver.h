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
#include "patch/delta/local_cut.h"

namespace miren::delta {

// Chunks of groups found locally get kUnknownStoredSize. `fetchedBytes`
// (may be null) counts the parts' bytes.
bool ResolveIndex(const TopIndex& top, const std::vector<LocalChunk>& local, ChunkFetcher& fetcher,
                  const ChunkFetcherFactory& helpers, int threads,
                  std::atomic<std::uint64_t>* fetchedBytes, ChunkIndex* index, std::string* error);

}  // namespace miren::delta
