#include <memory>

#include "platform/sdl/sdl_surface.h"
#include "platform/sdl/shaped_window.h"
#include "platform/window_shape.h"

namespace miren::platform {
namespace {

// The shape mask: opaque inside the rounded outline, transparent outside.
SdlSurfacePtr ShapeMask(int width, int height, int cornerEllipse) {
  SdlSurfacePtr surface(
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!surface) return nullptr;
  for (int y = 0; y < height; ++y) {
    auto* row =
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < width; ++x) {
      row[x] = RoundedShapeContains(width, height, cornerEllipse, x, y) ? 0xFFFFFFFFu : 0;
    }
  }
  return surface;
}

}  // namespace

SDL_Window* CreateShapedOrPlain(const WindowOptions& options, Point position) {
  const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
  if (options.cornerEllipse > 0) {
    SDL_Window* shaped =
        SDL_CreateShapedWindow(options.caption.c_str(), 0, 0, static_cast<unsigned>(options.width),
                               static_cast<unsigned>(options.height), flags);
    if (shaped != nullptr) {
      SdlSurfacePtr mask = ShapeMask(options.width, options.height, options.cornerEllipse);
      SDL_WindowShapeMode mode{};
      mode.mode = ShapeModeBinarizeAlpha;
      mode.parameters.binarizationCutoff = 128;
      if (mask && SDL_SetWindowShape(shaped, mask.get(), &mode) == 0) {
        SDL_SetWindowPosition(shaped, position.x, position.y);
        return shaped;
      }
      SDL_DestroyWindow(shaped);
    }
    // No shaping here (no shape extension, or a compositor without it): the
    // plain rectangle below.
  }
  return SDL_CreateWindow(options.caption.c_str(), position.x, position.y, options.width,
                          options.height, flags);
}

}  // namespace miren::platform
