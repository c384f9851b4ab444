// FILETIME counts, the time stamps of the system: 100 ns units since
// 1601-01-01 00:00.
#pragma once

#include <cstdint>

namespace miren::platform {

inline constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;

// The count of a time given as seconds and nanoseconds after 1970-01-01;
// 0 for a time before 1601.
inline std::uint64_t FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds) {
  const std::int64_t since1601 = seconds + kSecondsFrom1601To1970;
  if (since1601 < 0) return 0;
  return static_cast<std::uint64_t>(since1601) * 10000000u +
         static_cast<std::uint64_t>(nanoseconds) / 100u;
}

}  // namespace miren::platform
