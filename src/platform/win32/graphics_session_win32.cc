#include <windows.h>
// The GDI+ headers need windows.h first.
#include <gdiplus.h>

#include "platform/graphics_session.h"
#include "platform/win32/gdiplus_startup.h"

namespace miren::platform {

bool EnsureGdiplusStarted() {
  // Thread-safe once: workers may decode images while the window paints.
  static const bool started = [] {
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }();
  return started;
}

// GDI+ stays up until the process ends: images decoded on a worker may
// still be in use while the last session goes.
GraphicsSession::GraphicsSession() { EnsureGdiplusStarted(); }
GraphicsSession::~GraphicsSession() = default;

}  // namespace miren::platform
