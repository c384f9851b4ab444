#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>

#include "platform/sdl/desktop_scale.h"

namespace miren::platform {

float DesktopScale() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  double dpi = 0;
  if (const char* resources = XResourceManagerString(display); resources != nullptr) {
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    char* type = nullptr;
    XrmValue value{};
    if (database != nullptr && XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) &&
        value.addr != nullptr) {
      dpi = std::strtod(value.addr, nullptr);
    }
    if (database != nullptr) XrmDestroyDatabase(database);
  }
  XCloseDisplay(display);
  return dpi > 0 && dpi < 96 * 8 ? static_cast<float>(dpi / 96) : 1.0f;
}

}  // namespace miren::platform
