// The system tick: milliseconds of a monotonic clock since an arbitrary start.
#pragma once

#include <cstdint>

namespace miren::platform {

// The 32-bit form wraps around after about 49.7 days, as the elapsed-time
// fields of the reports do; differences of two readings stay correct across a wrap.
std::uint32_t TickCount32();
std::uint64_t TickCount64();

}  // namespace miren::platform
