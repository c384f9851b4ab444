#include "patch/delta/local_cut.h"

#include <algorithm>
#include <future>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "patch/delta/file_cutter.h"
#include "platform/files.h"

namespace miren::delta {
namespace {

// Chunks a thread tells the one before it about: the previous thread meets
// one of these cuts within a few chunks of the segment's start.
constexpr std::size_t kHeadChunks = 64;

// One thread's share: chunks from `begin`, until a cut meets the next
// segment's head (or passes it: then the pieces join with a gap).
class Segment {
 public:
  Segment(std::uint64_t begin, std::uint64_t end) : begin_(begin), end_(end) {}

  std::shared_future<std::vector<std::uint64_t>> head() { return head_.get_future().share(); }

  // `next` is the next segment's head, invalid for the last segment.
  void Cut(const std::string& path, const ChunkParams& params, const std::function<bool()>& stop,
           std::shared_future<std::vector<std::uint64_t>> next) {
    std::unordered_set<std::uint64_t> meets;
    std::uint64_t last = 0;
    bool waited = false;
    CutFileFrom(
        path, params, begin_,
        [&](const CutChunk& chunk) {
          chunks_.push_back(
              {chunk.sha256, static_cast<std::uint32_t>(chunk.bytes.size()), chunk.offset});
          if (chunks_.size() == kHeadChunks) TellHead();
          const std::uint64_t cutAt = chunk.offset + chunk.bytes.size();
          if (!next.valid() || cutAt < end_) return true;
          if (!waited) {
            // Tell before waiting, so no thread waits on one that waits on it.
            TellHead();
            waited = true;
            for (std::uint64_t start : next.get()) meets.insert(start);
            for (std::uint64_t start : meets) last = std::max(last, start);
          }
          return !meets.contains(cutAt) && cutAt <= last;
        },
        stop);
    TellHead();
  }

  const std::vector<LocalChunk>& chunks() const { return chunks_; }

 private:
  void TellHead() {
    if (told_) return;
    told_ = true;
    std::vector<std::uint64_t> starts;
    for (std::size_t i = 0; i < chunks_.size() && i < kHeadChunks; ++i) {
      starts.push_back(chunks_[i].offset);
    }
    head_.set_value(std::move(starts));
  }

  std::uint64_t begin_;
  std::uint64_t end_;
  std::vector<LocalChunk> chunks_;
  std::promise<std::vector<std::uint64_t>> head_;
  bool told_ = false;
};

}  // namespace

std::vector<LocalChunk> CutLocalFile(const std::string& path, const ChunkParams& params,
                                     const std::function<bool()>& stop, const CutPlan& plan) {
  std::vector<LocalChunk> chunks;
  platform::FileAttributes attributes;
  if (!platform::GetFileAttributes(path, &attributes) || attributes.isFolder) return chunks;
  const std::uint64_t size = attributes.size;
  const std::uint64_t most =
      std::max<std::uint64_t>(size / std::max<std::uint64_t>(plan.minSegment, 1), 1);
  const std::size_t count =
      static_cast<std::size_t>(std::clamp<std::uint64_t>(plan.threads, 1, most));
  std::vector<Segment> segments;
  segments.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    segments.emplace_back(size * k / count, size * (k + 1) / count);
  }
  std::vector<std::shared_future<std::vector<std::uint64_t>>> heads;
  for (Segment& segment : segments) heads.push_back(segment.head());
  auto cut = [&](std::size_t k) {
    segments[k].Cut(
        path, params, stop,
        k + 1 < count ? heads[k + 1] : std::shared_future<std::vector<std::uint64_t>>{});
  };
  // Started from the last, so a thread that cannot start leaves the ones
  // it would tell their heads to cut on this one.
  std::vector<std::thread> threads;
  std::size_t onThisThread = count;
  for (std::size_t k = count; k-- > 1;) {
    try {
      threads.emplace_back(cut, k);
      onThisThread = k;
    } catch (const std::system_error&) {
      break;
    }
  }
  for (std::size_t k = onThisThread; k-- > 0;) cut(k);
  for (std::thread& thread : threads) thread.join();

  std::uint64_t joined = 0;
  for (const Segment& segment : segments) {
    for (const LocalChunk& chunk : segment.chunks()) {
      if (chunk.offset < joined) continue;
      chunks.push_back(chunk);
      joined = chunk.offset + chunk.size;
    }
  }
  return chunks;
}

}  // namespace miren::delta
