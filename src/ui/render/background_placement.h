// Where the theme picture goes on the 1100 x 700 window: it covers the whole
// window and puts its focus point as near as it can to (682, 280).
#pragma once

#include <string_view>

#include "config/background_placement.h"
#include "platform/geometry.h"

namespace miren {

struct PlacedBackground {
  platform::RectF rect;  // where the whole picture is drawn
  bool mirrored = false;
};

// A zoom below 1 counts as 1; a flip mirrors the focus as well as the picture.
PlacedBackground PlaceBackground(int imageWidth, int imageHeight,
                                 const BackgroundPlacement& placement);

}  // namespace miren
