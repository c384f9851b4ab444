#include <windows.h>

#include <cstring>

#include "platform/win32/layered_surface.h"
#include "platform/window_shape.h"

namespace miren::platform {

// A top-down 32-bit DIB section in a memory DC, of the frame's size.
struct LayeredSurface::Pixels {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  std::uint32_t* bits = nullptr;
  int width = 0;
  int height = 0;

  ~Pixels() {
    if (dc != nullptr) {
      if (previous != nullptr) SelectObject(dc, previous);
      DeleteDC(dc);
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
  }

  bool Make(int w, int h) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top-down, as the frame's rows are
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    if (bitmap == nullptr || dc == nullptr || memory == nullptr) return false;
    previous = SelectObject(dc, bitmap);
    bits = static_cast<std::uint32_t*>(memory);
    width = w;
    height = h;
    return true;
  }
};

LayeredSurface::LayeredSurface() = default;
LayeredSurface::~LayeredSurface() = default;

namespace {

// A premultiplied pixel's four channels scaled by coverage / 255.
std::uint32_t Faded(std::uint32_t pixel, int coverage) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t channel = (pixel >> shift) & 0xFF;
    out |= ((channel * static_cast<std::uint32_t>(coverage) + 127) / 255) << shift;
  }
  return out;
}

}  // namespace

bool LayeredSurface::Show(void* window, const Bitmap& frame, const std::vector<Rect>& areas,
                          int cornerEllipse) {
  if (frame.empty()) return false;
  const bool fresh =
      !pixels_ || pixels_->width != frame.width() || pixels_->height != frame.height();
  if (fresh) {
    pixels_ = std::make_unique<Pixels>();
    if (!pixels_->Make(frame.width(), frame.height())) {
      pixels_.reset();
      return false;
    }
  }
  const Rect whole{0, 0, frame.width(), frame.height()};
  // A new picture goes whole. The frame's premultiplied 0xAARRGGBB words are
  // the DIB's B, G, R, A bytes.
  const std::vector<Rect> copied = fresh ? std::vector<Rect>{whole} : areas;
  const int reach = cornerEllipse / 2 + 1;  // the corner squares the outline cuts
  Rect dirty;
  for (const Rect& area : copied) {
    const Rect r = Intersection(area, whole);
    if (r.empty()) continue;
    dirty = Union(dirty, r);
    for (int y = r.top; y < r.bottom; ++y) {
      std::uint32_t* to = pixels_->bits + static_cast<std::size_t>(y) * frame.width();
      std::memcpy(to + r.left, frame.row(y) + r.left, sizeof(std::uint32_t) * r.width());
      if (cornerEllipse <= 0 || (y >= reach && y < frame.height() - reach)) continue;
      for (int x = r.left; x < r.right; ++x) {
        if (x >= reach && x < frame.width() - reach) continue;
        const int coverage =
            RoundedShapeCoverage(frame.width(), frame.height(), cornerEllipse, x, y);
        if (coverage < 255) to[x] = Faded(to[x], coverage);
      }
    }
  }
  if (dirty.empty()) return true;
  SIZE size{frame.width(), frame.height()};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const RECT changed{dirty.left, dirty.top, dirty.right, dirty.bottom};
  UPDATELAYEREDWINDOWINFO info{};
  info.cbSize = sizeof info;
  info.psize = &size;
  info.hdcSrc = pixels_->dc;
  info.pptSrc = &source;
  info.pblend = &blend;
  info.dwFlags = ULW_ALPHA;
  info.prcDirty = fresh ? nullptr : &changed;
  return UpdateLayeredWindowIndirect(static_cast<HWND>(window), &info) != 0;
}

}  // namespace miren::platform
