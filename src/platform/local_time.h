// The current local date and time, for choices that change at local midnight.
#pragma once

#include <cstdint>

namespace miren::platform {

// The local wall-clock time as a FILETIME count: 100 ns units since
// 1601-01-01 00:00 in the local time zone.
std::uint64_t LocalTimeAsFileTime();

}  // namespace miren::platform
