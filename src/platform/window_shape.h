// The rounded outline of a window: the rectangle (0, 0, width + 1,
// height + 1) with elliptic corners, as the desktop's rounded regions draw
// it. Platforms without such regions build their shape mask from this.
#pragma once

namespace miren::platform {

// True when the pixel (x, y) of a window of the given size lies inside its
// rounded shape; `cornerEllipse` is the width and height of the corner
// ellipses (0 or less: a plain rectangle).
bool RoundedShapeContains(int width, int height, int cornerEllipse, int x, int y);

// The share of the pixel (x, y) that lies inside the same outline, from 0
// to 255 (16 samples a pixel), for smooth edges where a window's pixels
// carry their own alpha.
int RoundedShapeCoverage(int width, int height, int cornerEllipse, int x, int y);

}  // namespace miren::platform
