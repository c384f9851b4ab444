#include "platform/window_shape.h"

namespace miren::platform {

namespace {

// Whether the point lies inside the rounded outline of a window that size.
bool PointInside(int width, int height, int cornerEllipse, double px, double py) {
  // The outline runs one pixel past the window on the right and at the
  // bottom, so the window's last column and row are still inside it.
  const double radius = cornerEllipse / 2.0;
  const double right = width + 1;
  const double bottom = height + 1;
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

}  // namespace

bool RoundedShapeContains(int width, int height, int cornerEllipse, int x, int y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  if (cornerEllipse <= 0) return true;
  return PointInside(width, height, cornerEllipse, x + 0.5, y + 0.5);
}

int RoundedShapeCoverage(int width, int height, int cornerEllipse, int x, int y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  if (cornerEllipse <= 0) return 255;
  int inside = 0;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      inside += PointInside(width, height, cornerEllipse, x + (i + 0.5) / 4, y + (j + 0.5) / 4);
    }
  }
  return (inside * 255 + 8) / 16;
}

}  // namespace miren::platform
