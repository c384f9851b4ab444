// The X connection under an SDL window. Apart from the window code because
// the X headers define names of ours (CursorShape, None) as macros.
#pragma once

#include <SDL.h>

namespace miren::platform {

// The descriptor of the X connection the window lives on, or -1 on another
// video system.
int DisplayConnectionOf(SDL_Window* window);

}  // namespace miren::platform
