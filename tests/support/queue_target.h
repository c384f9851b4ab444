// A message target for tests: collects posted messages so a test can wait
// for and inspect them. Can be told to refuse posts, like a closed window.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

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

}  // namespace miren::testing
