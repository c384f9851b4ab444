// Where the delta download gets store objects (indexes and chunks) from.
// One fetcher serves one thread; a factory makes one per fetching thread.
// Each stands for one base URL, so more servers can be tried in turn later.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/http.h"

namespace miren::delta {

class ChunkFetcher {
 public:
  virtual ~ChunkFetcher() = default;
  // The whole object at `storePath` ('/' separators, relative to the base
  // URL) into *body. False with a reason when it cannot be had or is longer
  // than `limit` bytes (reading stops one byte past it).
  virtual bool Fetch(std::string_view storePath, std::uint64_t limit, std::string* body,
                     std::string* error) = 0;
};

// The object at `storePath` when it is exactly `size` bytes with the SHA-256
// `sha256Hex`; what was read counts into *fetchedBytes (may be null). False
// with the fetch's reason, or with `mismatch` when another object came.
bool FetchNamedObject(ChunkFetcher& fetcher, std::string_view storePath, std::uint64_t size,
                      std::string_view sha256Hex, std::atomic<std::uint64_t>* fetchedBytes,
                      std::string* body, std::string* error, std::string_view mismatch);

// Null when no fetcher can be made (no HTTP session).
using ChunkFetcherFactory = std::function<std::unique_ptr<ChunkFetcher>()>;

// Over a session the caller keeps (a download worker's own).
std::unique_ptr<ChunkFetcher> HttpChunkFetcherOn(platform::InternetSession& session,
                                                 std::string baseUrl);
// Over a session of its own.
std::unique_ptr<ChunkFetcher> OpenHttpChunkFetcher(std::string baseUrl);

}  // namespace miren::delta
