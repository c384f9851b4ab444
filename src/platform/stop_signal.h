// Waiting for the request to stop a long-running command (Ctrl+C, or the
// service manager's terminate signal).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace miren::platform {

// Construct before starting any thread: from then on the stop request is
// delivered only to Wait(), never by interrupting a thread. The previous
// signal handling comes back on destruction.
class StopSignalWaiter {
 public:
  StopSignalWaiter();
  ~StopSignalWaiter();
  StopSignalWaiter(const StopSignalWaiter&) = delete;
  StopSignalWaiter& operator=(const StopSignalWaiter&) = delete;

  // Blocks until a stop is requested.
  void Wait();

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

// While it lives, the first stop request (Ctrl+C, the terminate signal, or
// the terminal closing)
// stores 1 into `flag` and is remembered; a second one ends the process at
// once, as if no handler were there. Threads keep running undisturbed. The
// previous handling comes back on destruction. One at a time per process.
class StopRequestFlag {
 public:
  explicit StopRequestFlag(std::atomic<std::int32_t>* flag);
  ~StopRequestFlag();
  StopRequestFlag(const StopRequestFlag&) = delete;
  StopRequestFlag& operator=(const StopRequestFlag&) = delete;

  // True once a stop was requested.
  bool requested() const;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

}  // namespace miren::platform
