/*
 * Reads the descriptor from the native handles SDL reports.
 */
#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/sdl/display_connection.h"

namespace miren::platform {

int DisplayConnectionOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL checks this version, so it must be set first.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return -1;
  return ConnectionNumber(info.info.x11.display);
}

}  // namespace miren::platform
