// The chunks a delta download fetches, fetched ahead of the writer by a few
// threads (each with a fetcher of its own), never more than a window ahead,
// so memory stays bounded whatever the file's size. Each chunk is checked
// against its index entry before the writer may take it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "patch/delta/chunk_fetcher.h"
#include "patch/delta/chunk_index.h"
#include "platform/zstd_dictionary.h"

namespace miren::delta {

// Chunks fetched but not yet written, at most.
inline constexpr std::size_t kFetchWindow = 32;

// The content of a stored chunk, checked: its stored size, its frame's
// declared size, a decompression that ends at exactly the chunk's size
// (with `dictionary` for a frame made with the index's; none loaded: it
// fails), and its SHA-256. False with a reason otherwise.
bool UnpackChunk(const ChunkEntry& chunk, const std::string& stored,
                 const platform::ZstdDecoderDictionary* dictionary, std::string* content,
                 std::string* error);

class ChunkPipeline {
 public:
  // Fetches index.chunks[positions[k]] for k = 0, 1, ... `fetcher` serves
  // when `helpers` makes none; helper threads end with the pipeline.
  // `dictionary`: the index's, loaded (null when no chunk to fetch needs it).
  ChunkPipeline(const ChunkIndex& index, std::vector<std::size_t> positions, ChunkFetcher& fetcher,
                const ChunkFetcherFactory& helpers, int threads, std::function<bool()> stop,
                std::atomic<std::uint64_t>* fetchedBytes,
                const platform::ZstdDecoderDictionary* dictionary);
  ~ChunkPipeline();
  ChunkPipeline(const ChunkPipeline&) = delete;
  ChunkPipeline& operator=(const ChunkPipeline&) = delete;

  // The content of the k-th chunk, in order k = 0, 1, ...; waits for it.
  bool Take(std::size_t k, std::string* content, std::string* error);

 private:
  struct Slot {
    int state = 0;  // 0 waiting, 1 ready, 2 failed
    std::string content;
    std::string error;
  };

  void Run(ChunkFetcher* fetcher);
  bool FetchOne(ChunkFetcher& fetcher, std::size_t k, std::string* content, std::string* error);

  const ChunkIndex& index_;
  const std::vector<std::size_t> positions_;
  ChunkFetcher& fetcher_;
  std::function<bool()> stop_;
  std::atomic<std::uint64_t>* fetchedBytes_;
  const platform::ZstdDecoderDictionary* dictionary_;
  std::mutex mutex_;
  std::condition_variable slotDone_;     // a helper filled a slot: the writer looks
  std::condition_variable windowMoved_;  // the writer took a chunk: a helper may go on
  std::vector<Slot> slots_;              // guarded by mutex_
  std::size_t next_ = 0;                 // guarded by mutex_: next chunk a helper takes
  std::size_t taken_ = 0;                // guarded by mutex_: chunks the writer took
  bool ending_ = false;                  // guarded by mutex_
  std::vector<std::unique_ptr<ChunkFetcher>> helperFetchers_;
  std::vector<std::thread> threads_;
};

}  // namespace miren::delta
