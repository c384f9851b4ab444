#include "patch/check_phase.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "common/text.h"
#include "patch/download.h"
#include "patch/patch_run.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace miren {
namespace {

enum Verdict : std::uint8_t { kPending = 0, kUpToDate = 1, kOutOfDate = 2 };

// How often the patch thread, waiting for a file that is being hashed, looks
// at the cancel flag.
constexpr auto kCancelPollInterval = std::chrono::milliseconds(20);

constexpr std::size_t kNoFile = std::numeric_limits<std::size_t>::max();

// Digests computed by one thread, by manifest index, for the cache.
using ComputedEntries = std::vector<std::pair<std::size_t, FileCacheEntry>>;

class FileCheck {
 public:
  FileCheck(const PatchRunContext& context, FileCache* cache)
      : context_(context),
        files_(context.manifest.files),
        cache_(cache),
        verdicts_(files_.size()) {}

  // The patch thread decides every file itself.
  void RunHere() {
    ComputedEntries computed;
    for (std::size_t i = 0; i < files_.size(); ++i) {
      if (context_.Cancelled()) return;
      PostChecking(i);
      verdicts_[i].store(Decide(i, &computed));
      Store(&computed);
    }
  }

  // `count` threads decide the files, taking them in manifest order; the
  // patch thread follows behind and reports them in that order.
  void RunOnThreads(std::int32_t count) {
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
      try {
        threads.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        // The system refused another thread; the ones that started share the files.
      }
    }
    if (threads.empty()) return RunHere();
    ReportInOrder();
    for (std::thread& thread : threads) thread.join();
    // The threads only read the cache; what they computed goes in now.
    for (ComputedEntries& computed : computedByThreads_) Store(&computed);
  }

  CheckOutcome Outcome() const {
    CheckOutcome outcome;
    // A path listed twice is fetched once: two workers must never write the
    // same ".part" file at the same time. The first listing stays. Only
    // paths the list repeats (without case) need sorting out.
    ManifestFileIndexes& needed = outcome.needed;
    ManifestFileIndexes repeated;
    needed.reserve(static_cast<std::size_t>(std::count_if(
        verdicts_.begin(), verdicts_.end(),
        [](const std::atomic<std::uint8_t>& verdict) { return verdict.load() == kOutOfDate; })));
    for (std::size_t i = 0; i < files_.size(); ++i) {
      if (verdicts_[i].load() != kOutOfDate) continue;
      const bool alone = files_.NextWithoutCase(i) == ManifestFileList::npos &&
                         files_.FindWithoutCase(files_.Path(i)) == i;
      (alone ? needed : repeated).push_back(static_cast<std::uint32_t>(i));
    }
    std::stable_sort(repeated.begin(), repeated.end(), [this](std::uint32_t a, std::uint32_t b) {
      return files_.Path(a) < files_.Path(b);
    });
    repeated.erase(std::unique(repeated.begin(), repeated.end(),
                               [this](std::uint32_t a, std::uint32_t b) {
                                 return files_.Path(a) == files_.Path(b);
                               }),
                   repeated.end());
    if (!repeated.empty()) {
      needed.insert(needed.end(), repeated.begin(), repeated.end());
      std::sort(needed.begin(), needed.end());
    }
    for (std::uint32_t i : needed) outcome.bytesTotal += files_.Size(i);
    outcome.cancelled = context_.Cancelled();
    return outcome;
  }

 private:
  // A file is up to date when it exists with the manifest size and its
  // digest (from the cache when the cache vouches for it) matches. A digest
  // computed here goes to `computed`.
  Verdict Decide(std::size_t i, ComputedEntries* computed) const {
    const ManifestFile file = files_[i];
    platform::FileAttributes attributes;
    if (!platform::GetFileAttributes(platform::NativePath(context_.gameFolder, file.path),
                                     &attributes) ||
        attributes.isFolder || attributes.size != file.size) {
      return kOutOfDate;
    }
    if (!context_.force) {
      const std::optional<FileCacheEntry> cached =
          FindVouchingEntry(*cache_, LowerAscii(file.path), attributes);
      if (cached) return cached->md5 == file.md5 ? kUpToDate : kOutOfDate;
    }
    FileCacheEntry hashed = HashForCache(context_.gameFolder, file, attributes);
    const bool matches = hashed.md5 == file.md5;
    computed->emplace_back(i, std::move(hashed));
    return matches ? kUpToDate : kOutOfDate;
  }

  // Moves computed digests into the cache (even empty ones, as a lookup
  // through the cache would).
  void Store(ComputedEntries* computed) {
    for (auto& [i, entry] : *computed) (*cache_)[LowerAscii(files_.Path(i))] = std::move(entry);
    computed->clear();
  }

  void PostChecking(std::size_t i) const {
    PostPatchProgress(context_.window, files_.Path(i), static_cast<std::int32_t>(i) + 1,
                      static_cast<std::int32_t>(files_.size()), 0, 0, /*checking=*/true);
  }

  // A checking thread: a cancel is seen between files.
  void Work() {
    ComputedEntries computed;
    for (;;) {
      if (context_.Cancelled()) break;
      const std::size_t i = next_.fetch_add(1);
      if (i >= files_.size()) break;
      verdicts_[i].store(Decide(i, &computed));
      if (watched_.load() == i) {
        { std::lock_guard<std::mutex> lock(mutex_); }
        decided_.notify_one();
      }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    computedByThreads_.push_back(std::move(computed));
  }

  // Posts file i's message once every file before it is decided.
  void ReportInOrder() {
    for (std::size_t i = 0; i < files_.size(); ++i) {
      if (context_.Cancelled()) return;
      PostChecking(i);
      if (!WaitForVerdict(i)) return;
    }
  }

  // False when the run was cancelled first.
  bool WaitForVerdict(std::size_t i) {
    if (verdicts_[i].load() != kPending) return true;
    watched_.store(i);
    std::unique_lock<std::mutex> lock(mutex_);
    while (verdicts_[i].load() == kPending) {
      // Cancelled threads take no more files, so this one may never come.
      if (context_.Cancelled()) return false;
      decided_.wait_for(lock, kCancelPollInterval);
    }
    return true;
  }

  const PatchRunContext& context_;
  const ManifestFileList& files_;
  // Only read while checking threads run; written by the patch thread alone.
  FileCache* cache_;
  std::vector<std::atomic<std::uint8_t>> verdicts_;  // each written once, by its decider
  std::atomic<std::size_t> next_{0};
  // The file the patch thread waits for; its decider wakes it.
  std::atomic<std::size_t> watched_{kNoFile};
  std::mutex mutex_;
  std::condition_variable decided_;
  std::vector<ComputedEntries> computedByThreads_;  // guarded by mutex_
};

}  // namespace

std::int32_t CheckThreadCount(unsigned processors) {
  return static_cast<std::int32_t>(
      std::clamp<unsigned>(processors, 1, static_cast<unsigned>(kMaxCheckThreads)));
}

CheckOutcome CheckManifestFiles(const PatchRunContext& context, FileCache* cache) {
  FileCheck check(context, cache);
  const auto files = static_cast<std::int64_t>(context.manifest.files.size());
  const auto threads = static_cast<std::int32_t>(
      std::min<std::int64_t>(std::clamp(context.checkThreads, 1, kMaxCheckThreads), files));
  if (threads <= 1) {
    check.RunHere();
  } else {
    check.RunOnThreads(threads);
  }
  return check.Outcome();
}

}  // namespace miren
