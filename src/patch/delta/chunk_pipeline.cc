#include "patch/delta/chunk_pipeline.h"

#include <system_error>
#include <vector>

#include "patch/delta/store_layout.h"
#include "platform/zstd_frame.h"

namespace miren::delta {

bool UnpackChunk(const ChunkEntry& chunk, const std::string& stored,
                 const platform::ZstdDecoderDictionary* dictionary, std::string* content,
                 std::string* error) {
  const std::uint64_t expected = chunk.compressed() ? chunk.storedSize : chunk.size;
  if (stored.size() != expected) {
    *error = "chunk " + platform::Sha256Hex(chunk.sha256) + " has the wrong size";
    return false;
  }
  if (chunk.compressed()) {
    const std::optional<std::uint64_t> declared =
        platform::ZstdFrameContentSize(stored.data(), stored.size());
    // Never past the chunk's size, whatever the frame claims.
    std::vector<std::uint8_t> produced;
    const bool needs = chunk.withDictionary;
    if (!declared || *declared != chunk.size || (needs && dictionary == nullptr) ||
        !platform::ZstdDecompressUpTo(stored.data(), stored.size(), chunk.size, &produced,
                                      needs ? dictionary : nullptr) ||
        produced.size() != chunk.size) {
      *error = "chunk " + platform::Sha256Hex(chunk.sha256) + " does not decompress to its size";
      return false;
    }
    content->assign(produced.begin(), produced.end());
  } else {
    *content = stored;
  }
  platform::Sha256Digest digest;
  if (!platform::ComputeSha256(content->data(), content->size(), &digest) ||
      digest != chunk.sha256) {
    *error = "chunk " + platform::Sha256Hex(chunk.sha256) + " does not match its digest";
    return false;
  }
  return true;
}

ChunkPipeline::ChunkPipeline(const ChunkIndex& index, std::vector<std::size_t> positions,
                             ChunkFetcher& fetcher, const ChunkFetcherFactory& helpers, int threads,
                             std::function<bool()> stop, std::atomic<std::uint64_t>* fetchedBytes,
                             const platform::ZstdDecoderDictionary* dictionary)
    : index_(index),
      positions_(std::move(positions)),
      fetcher_(fetcher),
      stop_(std::move(stop)),
      fetchedBytes_(fetchedBytes),
      dictionary_(dictionary),
      slots_(positions_.size()) {
  const std::size_t wanted = std::min<std::size_t>(positions_.size(), std::max(threads, 0));
  for (std::size_t i = 0; helpers && i < wanted; ++i) {
    std::unique_ptr<ChunkFetcher> helper = helpers();
    if (!helper) break;
    helperFetchers_.push_back(std::move(helper));
  }
  for (std::unique_ptr<ChunkFetcher>& helper : helperFetchers_) {
    try {
      threads_.emplace_back(&ChunkPipeline::Run, this, helper.get());
    } catch (const std::system_error&) {
      break;  // the threads that started share the chunks
    }
  }
}

ChunkPipeline::~ChunkPipeline() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  windowMoved_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

bool ChunkPipeline::FetchOne(ChunkFetcher& fetcher, std::size_t k, std::string* content,
                             std::string* error) {
  const ChunkEntry& chunk = index_.chunks[positions_[k]];
  const std::uint64_t storedSize = chunk.compressed() ? chunk.storedSize : chunk.size;
  std::string stored;
  const bool fetched =
      fetcher.Fetch(ChunkStorePath(chunk, index_.dictionary), storedSize, &stored, error);
  if (fetchedBytes_ != nullptr) fetchedBytes_->fetch_add(stored.size());
  return fetched && UnpackChunk(chunk, stored, dictionary_, content, error);
}

void ChunkPipeline::Run(ChunkFetcher* fetcher) {
  for (;;) {
    std::size_t k = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      windowMoved_.wait(
          lock, [&] { return ending_ || next_ >= slots_.size() || next_ < taken_ + kFetchWindow; });
      if (ending_ || next_ >= slots_.size()) return;
      k = next_++;
    }
    Slot slot;
    const bool stopped = stop_ && stop_();
    if (stopped) slot.error = "stopped";
    slot.state = !stopped && FetchOne(*fetcher, k, &slot.content, &slot.error) ? 1 : 2;
    bool failed = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slots_[k] = std::move(slot);
      // One failed chunk ends the download: the helpers take no more.
      failed = slots_[k].state == 2;
      if (failed) next_ = slots_.size();
    }
    slotDone_.notify_one();
    if (failed) windowMoved_.notify_all();
  }
}

bool ChunkPipeline::Take(std::size_t k, std::string* content, std::string* error) {
  if (threads_.empty()) return FetchOne(fetcher_, k, content, error);
  std::unique_lock<std::mutex> lock(mutex_);
  taken_ = k;
  windowMoved_.notify_one();
  // Every chunk before a failed one was handed out, and the writer meets the
  // failed one first, so the slot it waits for is always being fetched.
  slotDone_.wait(lock, [&] { return slots_[k].state != 0; });
  Slot slot = std::move(slots_[k]);
  slots_[k] = Slot{3, {}, {}};
  if (slot.state != 1) {
    *error = std::move(slot.error);
    return false;
  }
  *content = std::move(slot.content);
  return true;
}

}  // namespace miren::delta
