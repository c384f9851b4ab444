#include "patch/delta/md5_behind.h"

#include <system_error>
#include <utility>

namespace miren::delta {

Md5Behind::Md5Behind() {
  try {
    thread_ = std::thread(&Md5Behind::Run, this);
  } catch (const std::system_error&) {
    // Hashed on the writer's thread instead.
  }
}

Md5Behind::~Md5Behind() { Finish(); }

void Md5Behind::Add(std::string* bytes) {
  if (finished_) return;
  if (!thread_.joinable()) {
    md5_.Add(bytes->data(), bytes->size());
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  hashed_.wait(lock, [&] { return pendingBytes_ < kMostQueuedBytes; });
  const bool wasEmpty = pending_.empty();
  pendingBytes_ += bytes->size();
  pending_.push_back(std::move(*bytes));
  if (spare_.empty()) {
    bytes->clear();
  } else {
    *bytes = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  if (wasEmpty) queued_.notify_one();
}

std::string Md5Behind::Finish() {
  if (finished_) return {};
  finished_ = true;
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ending_ = true;
    }
    queued_.notify_one();
    thread_.join();
  }
  return md5_.Finish();
}

void Md5Behind::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_.wait(lock, [&] { return ending_ || !pending_.empty(); });
    if (pending_.empty()) return;  // ending, and every piece hashed
    std::string bytes = std::move(pending_.front());
    pending_.pop_front();
    lock.unlock();
    md5_.Add(bytes.data(), bytes.size());
    lock.lock();
    const bool wasFull = pendingBytes_ >= kMostQueuedBytes / 2;
    pendingBytes_ -= bytes.size();
    if (spare_.size() < kMostSpare) spare_.push_back(std::move(bytes));
    // Half the queue free is worth waking the writer for, not every piece.
    if (wasFull && pendingBytes_ < kMostQueuedBytes / 2) hashed_.notify_one();
  }
}

}  // namespace miren::delta
