#include <time.h>

#include "platform/local_time.h"
#include "platform/posix/file_time.h"

namespace miren::platform {

std::uint64_t LocalTimeAsFileTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  time_t seconds = now.tv_sec;
  long offset = localtime_r(&seconds, &local) != nullptr ? local.tm_gmtoff : 0;
  return FileTimeFromUnix(static_cast<std::int64_t>(now.tv_sec) + offset, now.tv_nsec);
}

}  // namespace miren::platform
