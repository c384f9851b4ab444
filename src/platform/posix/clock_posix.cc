#include <time.h>

#include "platform/clock.h"

namespace miren::platform {

std::uint64_t TickCount64() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

std::uint32_t TickCount32() { return static_cast<std::uint32_t>(TickCount64()); }

}  // namespace miren::platform
