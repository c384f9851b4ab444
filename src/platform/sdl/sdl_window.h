// What the other SDL adapters of this folder need of the SDL window.
#pragma once

#include <SDL.h>

#include "platform/window.h"

namespace miren::platform {

// The SDL window behind one of ours; null for null or a window of another kind.
SDL_Window* SdlWindowOf(const Window* window);

}  // namespace miren::platform
