// A patch run's stop request. The run's context hands it to every thread of
// the run (the check, the download workers and their delta fetchers); only
// whoever started the run sets it. Read without a lock.
#pragma once

#include <atomic>
#include <cstdint>

namespace miren {

// What a run that was cancelled reports.
inline constexpr char kCancelledText[] = "update cancelled";

class RunCancel {
 public:
  void Request() { flag_.exchange(1); }
  bool requested() const { return flag_.load() != 0; }

  // The flag itself, for what watches or sets it outside the patch code: the
  // HTTP layer breaks off a waiting read once it turns non-zero, a stop
  // signal stores 1 into it.
  std::atomic<std::int32_t>* flag() { return &flag_; }
  const std::atomic<std::int32_t>* flag() const { return &flag_; }

 private:
  std::atomic<std::int32_t> flag_{0};
};

}  // namespace miren
