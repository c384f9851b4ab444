#include <windows.h>

#include "platform/clock.h"

namespace miren::platform {

std::uint32_t TickCount32() { return GetTickCount(); }
std::uint64_t TickCount64() { return GetTickCount64(); }

}  // namespace miren::platform
