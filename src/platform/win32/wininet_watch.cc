#include "platform/win32/wininet_watch.h"

#include <windows.h>
// wininet.h needs windows.h first.
#include <wininet.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace miren::platform {
namespace {

using Clock = std::chrono::steady_clock;

// How often the watcher looks: a cancel is seen within this.
constexpr auto kWatchInterval = std::chrono::milliseconds(50);

}  // namespace

struct ReadWatch::State {
  HINTERNET request = nullptr;
  const std::atomic<std::int32_t>* cancel = nullptr;
  TransferRateFloor floor;
  // Guarded by the watcher's mutex.
  bool closed = false;
  bool waiting = false;
  Clock::time_point lastLook;
  Clock::duration waitedInWindow{0};
  std::uint64_t bytesInWindow = 0;
};

namespace {

class Watcher {
 public:
  static Watcher& Get() {
    static Watcher watcher;
    return watcher;
  }

  // At the process's end the thread is told to stop and joined.
  ~Watcher() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  std::mutex& mutex() { return mutex_; }

  void Add(const std::shared_ptr<ReadWatch::State>& state) {
    std::lock_guard<std::mutex> lock(mutex_);
    watched_.push_back(state);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }

  void Remove(const ReadWatch::State* state) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = watched_.begin(); it != watched_.end(); ++it) {
      if (it->get() == state) {
        watched_.erase(it);
        return;
      }
    }
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
      wake_.wait_for(lock, kWatchInterval);
      const Clock::time_point now = Clock::now();
      for (const std::shared_ptr<ReadWatch::State>& state : watched_) Look(*state, now);
    }
  }

  // Under the mutex.
  static void Look(ReadWatch::State& state, Clock::time_point now) {
    if (state.closed || !state.waiting) return;
    const bool cancelled = state.cancel != nullptr && state.cancel->load() != 0;
    state.waitedInWindow += now - state.lastLook;
    state.lastLook = now;
    bool slow = false;
    const auto window = std::chrono::milliseconds(state.floor.windowMs);
    if (state.floor.bytesPerSecond != 0 && state.waitedInWindow >= window) {
      const std::uint64_t wanted = std::uint64_t{state.floor.bytesPerSecond} *
                                   static_cast<std::uint64_t>(window.count()) / 1000;
      slow = state.bytesInWindow < wanted;
      state.waitedInWindow = Clock::duration(0);
      state.bytesInWindow = 0;
    }
    if (cancelled || slow) {
      state.closed = true;
      InternetCloseHandle(state.request);  // the waiting read returns false
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::vector<std::shared_ptr<ReadWatch::State>> watched_;
  std::thread thread_;
};

}  // namespace

ReadWatch::ReadWatch(void* request, const std::atomic<std::int32_t>* cancel,
                     TransferRateFloor floor)
    : state_(std::make_shared<State>()) {
  state_->request = static_cast<HINTERNET>(request);
  state_->cancel = cancel;
  state_->floor = floor;
  if (cancel != nullptr || floor.bytesPerSecond != 0) Watcher::Get().Add(state_);
}

ReadWatch::~ReadWatch() { Watcher::Get().Remove(state_.get()); }

void ReadWatch::BeginWait() {
  std::lock_guard<std::mutex> lock(Watcher::Get().mutex());
  state_->waiting = true;
  state_->lastLook = Clock::now();
}

void ReadWatch::EndWait(std::uint64_t bytes) {
  std::lock_guard<std::mutex> lock(Watcher::Get().mutex());
  if (state_->waiting) state_->waitedInWindow += Clock::now() - state_->lastLook;
  state_->waiting = false;
  state_->bytesInWindow += bytes;
}

void ReadWatch::CloseHandle() {
  std::lock_guard<std::mutex> lock(Watcher::Get().mutex());
  if (state_->closed) return;
  state_->closed = true;
  InternetCloseHandle(state_->request);
}

}  // namespace miren::platform
