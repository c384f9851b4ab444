// The system tick: milliseconds of a monotonic clock since an arbitrary start.
#pragma once

#include <cstdint>

namespace miren::platform {

// Wraps around after about 49.7 days, like the 32-bit tick of the spec's
// elapsed-time fields; differences of two readings stay correct across a wrap.
std::uint32_t TickCount32();
std::uint64_t TickCount64();

}  // namespace miren::platform
