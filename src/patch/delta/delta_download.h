// The delta download of one file: its chunk index from the store, the
// chunks it shares with the file in place and with a ".part" an earlier run
// left, and only the others fetched, in parallel; the new file is written
// into ".part" in order and proved by size and MD5. The caller moves it in
// place. Nothing read from the network is used before its SHA-256 and size
// are the index's, and the index's are the manifest's.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "patch/delta/chunk_fetcher.h"

namespace miren::delta {

struct DeltaFileJob {
  std::string target;  // native path of the file in place; it may be missing
  std::string part;    // native path of its ".part"
  std::uint64_t size = 0;
  std::string md5;  // the manifest's, 32 lower-case hexadecimal characters
  std::string indexSha256;
  std::uint64_t indexSize = 0;
  // Most chunks fetched at once (threads, each with a fetcher of its own).
  int fetchThreads = 8;
  // Most threads that cut the file in place (a large one is cut in segments).
  unsigned cutThreads = 1;
  std::function<bool()> stop;  // asked between chunks: cancel or abort
  // Bytes of the new file written so far, whatever they came from.
  std::function<void(std::uint64_t produced)> produced;
  std::atomic<std::uint64_t>* fetchedBytes = nullptr;  // bodies received (index and chunks)
  std::atomic<std::uint64_t>* reusedBytes = nullptr;   // bytes taken from local files
};

enum class DeltaOutcome {
  kComplete,  // ".part" holds the file: its size and MD5 are the manifest's
  kFallback,  // no use (error says why): download the whole file instead
  kStopped,   // stop() said so; ".part" keeps what was written
};

// `fetcher` serves the index and, with the threads that `helpers` makes
// fetchers for, the chunks (without helpers it fetches them all itself).
DeltaOutcome DownloadWithIndex(ChunkFetcher& fetcher, const ChunkFetcherFactory& helpers,
                               const DeltaFileJob& job, std::string* error);

}  // namespace miren::delta
