// Opening the SDL window with the rounded shape of the options, where the
// display can shape windows.
#pragma once

#include <SDL.h>

#include "platform/window.h"

namespace miren::platform {

// A hidden borderless window of the options' size (physical pixels) at the
// position, shaped by their corner ellipse where the display can; the plain
// rectangle where it cannot. Null when SDL opens none.
SDL_Window* CreateShapedOrPlain(const WindowOptions& options, Point position);

}  // namespace miren::platform
