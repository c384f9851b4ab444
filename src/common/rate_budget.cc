#include "common/rate_budget.h"

#include <algorithm>
#include <thread>

namespace miren {
namespace {

constexpr auto kWaitSlice = std::chrono::milliseconds(50);

}  // namespace

RateBudget::RateBudget(std::uint64_t bytesPerSecond, Time time)
    : rate_(std::max<std::uint64_t>(bytesPerSecond, 1)),
      burst_(static_cast<double>(rate_) / 4),
      time_(std::move(time)) {
  if (!time_.now) time_.now = [] { return Clock::now(); };
  if (!time_.sleep) time_.sleep = [](Clock::duration d) { std::this_thread::sleep_for(d); };
  tokens_ = burst_;
  refilled_ = time_.now();
}

void RateBudget::Spend(std::uint64_t bytes, const std::atomic<std::int32_t>* cancel) {
  if (bytes == 0) return;
  Clock::duration wait{};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const Clock::time_point now = time_.now();
    const double elapsed = std::chrono::duration<double>(now - refilled_).count();
    refilled_ = now;
    tokens_ = std::min(burst_, tokens_ + elapsed * static_cast<double>(rate_));
    tokens_ -= static_cast<double>(bytes);
    // Each spender waits until the whole debt, its own and the earlier
    // spenders', is paid: later readers queue behind earlier ones.
    if (tokens_ < 0) {
      wait = std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(-tokens_ / static_cast<double>(rate_)));
    }
  }
  const Clock::time_point until = time_.now() + wait;
  for (Clock::time_point now = time_.now(); now < until; now = time_.now()) {
    if (cancel != nullptr && cancel->load() != 0) return;
    time_.sleep(std::min<Clock::duration>(until - now, kWaitSlice));
  }
}

}  // namespace miren
