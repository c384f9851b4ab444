#include "ui/render/background_placement.h"

#include <algorithm>
#include <cmath>

namespace miren {

namespace {

// Has to match the canvas size in background_cache.cc, where the rectangle is drawn.
constexpr double kCanvasWidth = 1100;
constexpr double kCanvasHeight = 700;
// The window point the picture's focus is pulled towards.
constexpr double kFocusTargetX = 682;
constexpr double kFocusTargetY = 280;

}  // namespace

PlacedBackground PlaceBackground(int imageWidth, int imageHeight,
                                 const BackgroundPlacement& placement) {
  const double zoom = std::max<double>(placement.zoom, 1.0);
  const bool flip = placement.flip != 0;
  const double focusX = flip ? 1.0 - placement.focusX : placement.focusX;
  const double focusY = placement.focusY;
  const double scale = std::max(kCanvasWidth / imageWidth, kCanvasHeight / imageHeight) * zoom;
  const double w = imageWidth * scale;
  const double h = imageHeight * scale;
  // A 3300 x 700 picture at zoom 1 keeps its size: focus 0.5 gives 682 - 1650 = -968, while 0.9
  // gives -2288, which is held at 1100 - 3300 = -2200 to keep the right edge covered.
  const double x = std::min(0.0, std::max(kCanvasWidth - w, kFocusTargetX - w * focusX));
  const double y = std::min(0.0, std::max(kCanvasHeight - h, kFocusTargetY - h * focusY));
  return PlacedBackground{platform::RectF{static_cast<float>(x), static_cast<float>(y),
                                          static_cast<float>(w), static_cast<float>(h)},
                          flip};
}

}  // namespace miren
