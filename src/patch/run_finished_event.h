// The run-finished event: signalled while no patch run is active, so a
// closing window can wait for a run it cancelled.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace miren {

// A manual-reset event.
class RunFinishedEvent {
 public:
  void Reset();
  void Set();
  // True when the event is signalled within `timeout`.
  bool WaitFor(std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool signalled_ = true;  // guarded by mutex_
};

// The process-wide event, created on first use and signalled at creation.
RunFinishedEvent& PatchRunFinishedEvent();

}  // namespace miren
