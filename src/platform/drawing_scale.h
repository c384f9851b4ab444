// The scale a window is drawn at: the monitor's, as far as the window still
// fits the work area at it.
#pragma once

#include "platform/geometry.h"

namespace miren::platform {

// The largest of `monitorScale`, and the quarter steps below it, at which a
// window of width x height layout pixels fits the work area (in physical
// pixels); never below 1, where the layout is drawn as it is.
float FittingScale(float monitorScale, int width, int height, int workWidth, int workHeight);

// The physical size of a layout length at the scale.
int ScaledLength(int length, float scale);

// The physical pixels under a layout area at the scale, rounded out.
Rect ScaledRect(const Rect& area, float scale);

}  // namespace miren::platform
