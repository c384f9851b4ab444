#include "platform/window_shape.h"

namespace miren::platform {

bool RoundedShapeContains(int width, int height, int cornerEllipse, int x, int y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  if (cornerEllipse <= 0) return true;
  // The outline runs one pixel past the window on the right and at the
  // bottom, so the window's last column and row are still inside it.
  const double radius = cornerEllipse / 2.0;
  const double right = width + 1;
  const double bottom = height + 1;
  const double px = x + 0.5;
  const double py = y + 0.5;
  double cx = 0;
  double cy = 0;
  if (px < radius) {
    cx = radius;
  } else if (px > right - radius) {
    cx = right - radius;
  } else {
    return true;
  }
  if (py < radius) {
    cy = radius;
  } else if (py > bottom - radius) {
    cy = bottom - radius;
  } else {
    return true;
  }
  const double dx = (px - cx) / radius;
  const double dy = (py - cy) / radius;
  return dx * dx + dy * dy <= 1.0;
}

}  // namespace miren::platform
