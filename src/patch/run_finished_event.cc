#include "patch/run_finished_event.h"

#include <new>

namespace miren {

void RunFinishedEvent::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  signalled_ = false;
}

void RunFinishedEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = true;
  }
  changed_.notify_all();
}

bool RunFinishedEvent::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return signalled_; });
}

RunFinishedEvent& PatchRunFinishedEvent() {
  // Never destroyed: a detached patch thread may still set it while the
  // process exits after a cancel that timed out.
  alignas(RunFinishedEvent) static unsigned char storage[sizeof(RunFinishedEvent)];
  static RunFinishedEvent* const event = ::new (storage) RunFinishedEvent();
  return *event;
}

}  // namespace miren
