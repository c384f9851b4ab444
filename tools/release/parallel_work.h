// A list of jobs shared out among worker threads, with the calling thread
// free to draw progress meanwhile.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

namespace miren::tools {

// Runs one job per index, 0 to count - 1, on up to `threads` workers (at
// least one). Each worker first calls `makeWorker` on its own thread (so it
// can set up what it keeps, such as an HTTP session) and then runs its jobs
// with what that returned; a job that returns false stops every worker
// before its next job. `tick` runs on the calling thread about ten times a
// second and once at the end. False when a job failed.
using Job = std::function<bool(std::size_t index)>;
bool RunJobs(std::size_t count, unsigned threads, const std::function<Job()>& makeWorker,
             const std::function<void()>& tick);

// The first error of many workers. Set returns false, so a job can end
// with `return errors.Set(text);`.
class FirstError {
 public:
  bool Set(std::string error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (error_.empty()) error_ = std::move(error);
    return false;
  }
  std::string Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
  }

 private:
  std::mutex mutex_;
  std::string error_;  // guarded by mutex_
};

}  // namespace miren::tools
