/*
 * Expands a top index into the full chunk list, fetching as little as it can. ResolveIndex
 * computes the keys of runs of local chunks and copies the entries of each group whose key is
 * among them. FetchParts gets the rest, with the calling thread and the helpers drawing group
 * numbers from one shared counter. Results are stored by group number, so the list comes out in
 * file order whichever fetch ends first.
 */
#include "patch/delta/index_resolver.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "patch/delta/store_layout.h"

namespace miren::delta {
namespace {

// Where in the local chunks each run of `count` chunks starts, by its key.
std::unordered_map<platform::Sha256Digest, std::size_t, DigestHash> LocalKeys(
    const std::vector<LocalChunk>& local, std::uint32_t count) {
  std::unordered_map<platform::Sha256Digest, std::size_t, DigestHash> keys;
  if (local.size() < count) return keys;
  std::vector<ChunkEntry> entries(local.size());
  for (std::size_t i = 0; i < local.size(); ++i) {
    entries[i].sha256 = local[i].sha256;
    entries[i].size = local[i].size;
  }
  // Every start is tried, since a group may sit anywhere in the local file. With 5 local chunks
  // and a count of 3, the starts are 0, 1 and 2; of equal runs the first is kept.
  for (std::size_t j = 0; j + count <= local.size(); ++j) {
    keys.emplace(GroupKey(&entries[j], count), j);
  }
  return keys;
}

// Fetches and checks the parts of `wanted` groups, shared out among the
// helpers (or on `fetcher` alone).
bool FetchParts(const TopIndex& top, const std::vector<std::size_t>& wanted, ChunkFetcher& fetcher,
                const ChunkFetcherFactory& helpers, int threads,
                std::atomic<std::uint64_t>* fetchedBytes,
                std::vector<std::vector<ChunkEntry>>* parts, std::string* error) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex errorLock;
  auto work = [&](ChunkFetcher& with) {
    for (;;) {
      const std::size_t k = next.fetch_add(1);
      if (k >= wanted.size() || failed.load()) return;
      const ChunkGroup& group = top.groups[wanted[k]];
      std::string bytes;
      std::string failure;
      const bool fetched =
          with.Fetch(PartStorePath(platform::Sha256Hex(group.part)),
                     std::uint64_t{group.count} * kPartEntryBytes, &bytes, &failure);
      if (fetchedBytes != nullptr) fetchedBytes->fetch_add(bytes.size());
      // Needs no lock: each k is handed out once and wanted has no duplicates, so no two threads
      // write the same element of parts.
      if (!fetched || !DecodeGroupPart(bytes, group, top, &(*parts)[wanted[k]], &failure)) {
        std::lock_guard<std::mutex> lock(errorLock);
        // Only the first failure sets the reason; the other threads see the flag before taking
        // another group.
        if (!failed.exchange(true)) *error = failure;
        return;
      }
    }
  };
  std::vector<std::unique_ptr<ChunkFetcher>> fetchers;
  for (int i = 0; helpers && i < threads && static_cast<std::size_t>(i) < wanted.size(); ++i) {
    std::unique_ptr<ChunkFetcher> helper = helpers();
    if (!helper) break;
    fetchers.push_back(std::move(helper));
  }
  std::vector<std::thread> running;
  for (std::unique_ptr<ChunkFetcher>& helper : fetchers) {
    try {
      running.emplace_back(work, std::ref(*helper));
    } catch (const std::system_error&) {
      // A thread that cannot start is no failure, because the groups it would have taken go to the
      // others through the shared counter.
      break;
    }
  }
  // The calling thread works too, so 8 helpers mean up to 9 fetches at once.
  work(fetcher);
  for (std::thread& thread : running) thread.join();
  return !failed.load();
}

}  // namespace

bool ResolveIndex(const TopIndex& top, const std::vector<LocalChunk>& local, ChunkFetcher& fetcher,
                  const ChunkFetcherFactory& helpers, int threads,
                  std::atomic<std::uint64_t>* fetchedBytes, ChunkIndex* index, std::string* error) {
  std::map<std::uint32_t, std::unordered_map<platform::Sha256Digest, std::size_t, DigestHash>>
      keysByCount;
  for (const ChunkGroup& group : top.groups) {
    if (!keysByCount.contains(group.count))
      keysByCount[group.count] = LocalKeys(local, group.count);
  }
  std::vector<std::vector<ChunkEntry>> parts(top.groups.size());
  std::vector<std::size_t> wanted;
  for (std::size_t g = 0; g < top.groups.size(); ++g) {
    const ChunkGroup& group = top.groups[g];
    const auto& keys = keysByCount[group.count];
    const auto found = keys.find(group.key);
    if (found == keys.end()) {
      wanted.push_back(g);
      continue;
    }
    // A local chunk has no stored size to offer, so these entries can only be filled from local
    // data.
    for (std::size_t i = found->second; i < found->second + group.count; ++i) {
      parts[g].push_back({local[i].sha256, local[i].size, kUnknownStoredSize});
    }
  }
  if (!FetchParts(top, wanted, fetcher, helpers, threads, fetchedBytes, &parts, error)) {
    return false;
  }
  index->params = top.params;
  index->dictionary = top.dictionary;
  index->fileSize = top.fileSize;
  index->chunks.clear();
  index->chunks.reserve(static_cast<std::size_t>(top.chunkCount));
  for (const std::vector<ChunkEntry>& part : parts) {
    index->chunks.insert(index->chunks.end(), part.begin(), part.end());
  }
  return true;
}

}  // namespace miren::delta
