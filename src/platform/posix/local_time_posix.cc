#include <time.h>

#include "platform/local_time.h"

namespace miren::platform {

namespace {

constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;

}  // namespace

std::uint64_t LocalTimeAsFileTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  time_t seconds = now.tv_sec;
  long offset = localtime_r(&seconds, &local) != nullptr ? local.tm_gmtoff : 0;
  std::int64_t localSeconds =
      static_cast<std::int64_t>(now.tv_sec) + offset + kSecondsFrom1601To1970;
  if (localSeconds < 0) return 0;
  return static_cast<std::uint64_t>(localSeconds) * 10000000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 100u;
}

}  // namespace miren::platform
