/*
 * Hands out indices to a pool of threads through one atomic counter, so no index is run twice. The
 * calling thread waits for the workers in short steps and calls tick between them, then joins them
 * all before the shared locals go away.
 */
#include "tools/release/parallel_work.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace miren::tools {

bool RunJobs(std::size_t count, unsigned threads, const std::function<Job()>& makeWorker,
             const std::function<void()>& tick) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex mutex;
  std::condition_variable finished;
  unsigned done = 0;  // guarded by mutex
  // Eight threads for three jobs make three workers; no jobs or zero threads still make one.
  const unsigned workers =
      static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(threads, count)));
  std::vector<std::thread> pool;
  pool.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) {
    pool.emplace_back([&] {
      const Job job = makeWorker();
      while (!failed.load()) {
        const std::size_t index = next.fetch_add(1);
        if (index >= count) break;
        if (!job(index)) failed.store(true);
      }
      std::lock_guard<std::mutex> lock(mutex);
      ++done;
      finished.notify_all();
    });
  }
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (
        !finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return done == workers; })) {
      // Unlocked during tick, so that finishing workers need not wait for it.
      lock.unlock();
      if (tick) tick();
      lock.lock();
    }
  }
  for (std::thread& thread : pool) thread.join();
  if (tick) tick();
  return !failed.load();
}

}  // namespace miren::tools
