// The zstd dictionary an index names, fetched from the store only when a
// chunk to fetch was made with it, and used only once its size and SHA-256
// are the index's.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "patch/delta/chunk_fetcher.h"
#include "patch/delta/chunk_index.h"
#include "platform/zstd_dictionary.h"

namespace miren::delta {

// Fetches, checks and loads `dictionary` into *loaded. `fetchedBytes` (may
// be null) counts the body. False with a reason.
bool FetchDictionary(ChunkFetcher& fetcher, const IndexDictionary& dictionary,
                     std::atomic<std::uint64_t>* fetchedBytes,
                     std::unique_ptr<platform::ZstdDecoderDictionary>* loaded, std::string* error);

}  // namespace miren::delta
