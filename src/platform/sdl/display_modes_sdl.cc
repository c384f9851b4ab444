#include <SDL.h>

#include "platform/display_modes.h"

namespace miren::platform {
namespace {

class SdlDisplayModes : public DisplayModeSource {
 public:
  std::vector<DisplayMode> ListModes() const override {
    std::vector<DisplayMode> modes;
    // The video subsystem is reference-counted: this pairs with the window's
    // own start-up and leaves it running when the window holds it.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return modes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode mode;
      if (SDL_GetDisplayMode(0, i, &mode) != 0) break;
      if (mode.w <= 0 || mode.h <= 0) continue;
      DisplayMode entry;
      entry.width = static_cast<std::uint32_t>(mode.w);
      entry.height = static_cast<std::uint32_t>(mode.h);
      // SDL names the colour depth (24 for XRGB8888); the game wants the
      // storage size of a pixel, which is 32 for the same mode.
      entry.bitsPerPixel = SDL_BYTESPERPIXEL(mode.format) * 8u;
      entry.frequency = mode.refresh_rate > 0 ? static_cast<std::uint32_t>(mode.refresh_rate) : 0;
      modes.push_back(entry);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return modes;
  }
};

}  // namespace

std::unique_ptr<DisplayModeSource> CreateSystemDisplayModes() {
  return std::make_unique<SdlDisplayModes>();
}

}  // namespace miren::platform
