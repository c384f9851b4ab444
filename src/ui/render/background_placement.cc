/*
 * Turns a picture's stored placement text into the rectangle the picture is drawn in. Parsing
 * starts from the defaults and overwrites the fields it could read. Placing then scales the
 * picture to cover the window, shifts it towards the focus target and limits the shift so that no
 * edge is uncovered.
 */
#include "ui/render/background_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace miren {

namespace {

// Has to match the canvas size in background_cache.cc, where the rectangle is drawn.
constexpr double kCanvasWidth = 1100;
constexpr double kCanvasHeight = 700;
// The window point the picture's focus is pulled towards.
constexpr double kFocusTargetX = 682;
constexpr double kFocusTargetY = 280;

}  // namespace

BackgroundPlacement ParseBackgroundPlacement(std::string_view value) {
  BackgroundPlacement placement;
  const std::string text(value);
  float fields[3];
  int flip = 0;
  // An empty value gives a negative count, so the loop runs zero times; entries of fields beyond
  // the count are unset and must not be read.
  const int read =
      std::sscanf(text.c_str(), "%f , %f , %f , %d", &fields[0], &fields[1], &fields[2], &flip);
  float* targets[3] = {&placement.focusX, &placement.focusY, &placement.zoom};
  for (int i = 0; i < std::min(read, 3); ++i) {
    // "nan" and "inf" read as numbers but place nothing anywhere.
    if (!std::isfinite(fields[i])) return placement;
    *targets[i] = fields[i];
  }
  if (read == 4) placement.flip = flip;
  return placement;
}

BackgroundPlacement ReadBackgroundPlacement(const CIniDocument& settings,
                                            std::string_view backgroundName) {
  return ParseBackgroundPlacement(settings.GetString("Backgrounds", backgroundName, ""));
}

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
