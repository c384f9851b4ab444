// One download budget shared by every transfer of a run: a token bucket
// that lets through `bytesPerSecond` on average, with a burst of a quarter
// of a second. A transfer that spends more than the bucket holds waits for
// the debt to be paid back, so however many workers read, together they
// stay within the rate. The HTTP layers spend what each read delivered.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

namespace miren {

class RateBudget {
 public:
  using Clock = std::chrono::steady_clock;
  // How the budget waits: the real clock and sleep, or a test's own.
  struct Time {
    std::function<Clock::time_point()> now;
    std::function<void(Clock::duration)> sleep;
  };

  // `bytesPerSecond` above 0.
  explicit RateBudget(std::uint64_t bytesPerSecond, Time time = {});

  // Takes `bytes` from the bucket and waits, when it is in debt, until the
  // debt is paid or `cancel` holds a non-zero value (checked every 50 ms).
  void Spend(std::uint64_t bytes, const std::atomic<std::int32_t>* cancel = nullptr);

  std::uint64_t bytesPerSecond() const { return rate_; }

 private:
  const std::uint64_t rate_;
  const double burst_;
  Time time_;
  std::mutex mutex_;
  double tokens_;               // guarded by mutex_; negative: debt
  Clock::time_point refilled_;  // guarded by mutex_
};

}  // namespace miren
