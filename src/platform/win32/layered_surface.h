// What a layered window shows: the kept frame with its own alpha, the
// corners of the rounded outline smoothed by it, handed to the system as
// one premultiplied picture (no region, so no stair-step corners).
#pragma once

#include <memory>
#include <vector>

#include "platform/bitmap.h"
#include "platform/geometry.h"

namespace miren::platform {

class LayeredSurface {
 public:
  LayeredSurface();
  ~LayeredSurface();
  LayeredSurface(const LayeredSurface&) = delete;
  LayeredSurface& operator=(const LayeredSurface&) = delete;

  // Copies the areas (physical pixels) of the frame, with the rounded
  // outline's corners (the corner ellipse in physical pixels) made
  // transparent at their edge, and shows them on the layered window. False
  // when the system refuses; the window then needs its region instead.
  bool Show(void* window, const Bitmap& frame, const std::vector<Rect>& areas, int cornerEllipse);

 private:
  struct Pixels;
  std::unique_ptr<Pixels> pixels_;
};

}  // namespace miren::platform
