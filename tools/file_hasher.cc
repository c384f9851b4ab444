#include "tools/file_hasher.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/file_digest.h"
#include "platform/files.h"

namespace miren::tools {
namespace {

class HashJob {
 public:
  HashJob(const std::vector<ReleaseFile>& files, std::vector<std::string>* digests)
      : files_(files), digests_(digests) {}

  void Work() {
    for (;;) {
      if (failed_.load()) break;
      const std::size_t index = next_.fetch_add(1);
      if (index >= files_.size()) break;
      const ReleaseFile& file = files_[index];
      std::string digest = platform::ComputeFileMd5(file.nativePath);
      platform::FileAttributes after;
      if (digest.empty()) {
        Fail("cannot read " + file.relativePath);
      } else if (!platform::GetFileAttributes(file.nativePath, &after) || after.size != file.size) {
        Fail(file.relativePath + " changed while it was being read");
      } else {
        (*digests_)[index] = std::move(digest);
        bytesDone_.fetch_add(file.size);
        filesDone_.fetch_add(1);
      }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ++workersDone_;
    changed_.notify_all();
  }

  // Waits for `workers` workers, reporting progress meanwhile.
  void WaitFor(unsigned workers, const HashProgress& progress) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!changed_.wait_for(lock, std::chrono::milliseconds(100),
                              [&] { return workersDone_ == workers; })) {
      lock.unlock();
      if (progress) progress(filesDone_.load(), bytesDone_.load());
      lock.lock();
    }
    lock.unlock();
    if (progress) progress(filesDone_.load(), bytesDone_.load());
  }

  bool failed() const { return failed_.load(); }
  std::string error() {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
  }

 private:
  void Fail(std::string error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!failed_.exchange(true)) error_ = std::move(error);
  }

  const std::vector<ReleaseFile>& files_;
  std::vector<std::string>* digests_;  // each slot written by one worker only
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> filesDone_{0};
  std::atomic<std::uint64_t> bytesDone_{0};
  std::atomic<bool> failed_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  unsigned workersDone_ = 0;  // guarded by mutex_
  std::string error_;         // guarded by mutex_
};

}  // namespace

bool HashFiles(const std::vector<ReleaseFile>& files, unsigned threads,
               const HashProgress& progress, std::vector<std::string>* digests,
               std::string* error) {
  digests->assign(files.size(), std::string());
  HashJob job(files, digests);
  const unsigned workers =
      static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(threads, files.size())));
  std::vector<std::thread> pool;
  pool.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) pool.emplace_back([&job] { job.Work(); });
  job.WaitFor(workers, progress);
  for (std::thread& thread : pool) thread.join();
  if (job.failed()) {
    *error = job.error();
    return false;
  }
  return true;
}

}  // namespace miren::tools
