// The keys the dialogs react to, from the system's virtual-key codes.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace miren::platform {

// False for a key the dialogs ignore.
bool KeyOfVirtualKey(std::uintptr_t virtualKey, bool shift, Key* key);

}  // namespace miren::platform
