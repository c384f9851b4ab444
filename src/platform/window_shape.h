// The rounded outline of a window: the rectangle (0, 0, width + 1,
// height + 1) with elliptic corners, as the desktop's rounded regions draw
// it. Platforms without such regions build their shape mask from this.
#pragma once

namespace miren::platform {

// True when the pixel (x, y) of a window of the given size lies inside its
// rounded shape; `cornerEllipse` is the width and height of the corner
// ellipses (0 or less: a plain rectangle).
bool RoundedShapeContains(int width, int height, int cornerEllipse, int x, int y);

}  // namespace miren::platform
