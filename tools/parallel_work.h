// A list of jobs shared out among worker threads, with the calling thread
// free to draw progress meanwhile.
#pragma once

#include <cstddef>
#include <functional>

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

}  // namespace miren::tools
