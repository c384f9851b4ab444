/*
 * Packs the local wall clock, not UTC, into one 64-bit count of 100-nanosecond units; zero means
 * failure.
 */
#include <windows.h>

#include "platform/local_time.h"

namespace miren::platform {

std::uint64_t LocalTimeAsFileTime() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  FILETIME time;
  if (!SystemTimeToFileTime(&local, &time)) return 0;
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace miren::platform
