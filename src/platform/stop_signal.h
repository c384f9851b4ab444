// Waiting for the request to stop a long-running command (Ctrl+C, or the
// service manager's terminate signal).
#pragma once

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

}  // namespace miren::platform
