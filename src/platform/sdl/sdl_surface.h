// An SDL surface that is freed when it goes.
#pragma once

#include <SDL.h>

#include <memory>

namespace miren::platform {

struct SdlSurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SdlSurfacePtr = std::unique_ptr<SDL_Surface, SdlSurfaceDeleter>;

}  // namespace miren::platform
