// What the other Win32 adapters of this folder need of the Win32 window,
// without the system's headers: a window handle is a pointer.
#pragma once

#include "platform/window.h"

namespace miren::platform {

// The HWND behind one of our windows; null for null or a window of another kind.
void* NativeWindowHandle(const Window* window);

// The message, registered with the system, by which another launcher asks
// one of our windows to restore itself and come to the front.
unsigned BringToFrontMessage();

}  // namespace miren::platform
