// A message target for tests: collects posted messages so a test can wait
// for and inspect them. Can be told to refuse posts, like a closed window.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "common/message_target.h"

namespace miren::testing {

class QueueMessageTarget final : public MessageTarget {
 public:
  bool Post(Message message) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (refuse_) return false;
    messages_.push_back(std::move(message));
    ready_.notify_all();
    return true;
  }

  void SetRefuse(bool refuse) {
    std::lock_guard<std::mutex> lock(mutex_);
    refuse_ = refuse;
  }

  // The next message, or nothing when none arrives in time.
  std::optional<Message> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!ready_.wait_for(lock, timeout, [&] { return !messages_.empty(); })) return std::nullopt;
    Message message = std::move(messages_.front());
    messages_.pop_front();
    return message;
  }

  size_t Pending() {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Message> messages_;  // guarded by mutex_
  bool refuse_ = false;           // guarded by mutex_
};

// Waits at most `timeout` until every owner of the watched target has let go
// of it, as a worker does once it has finished; true when that happened.
inline bool WaitUntilReleased(const std::weak_ptr<QueueMessageTarget>& watched,
                              std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!watched.expired() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return watched.expired();
}

}  // namespace miren::testing
