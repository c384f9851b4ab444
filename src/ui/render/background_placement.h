// Where the theme picture goes on the 1100 x 700 window: it covers the whole
// window and puts its focus point as near as it can to (682, 280). The
// placement of each picture is kept in the settings file under
// [Backgrounds], keyed by the picture's name: "focus x , focus y , zoom , flip".
#pragma once

#include <string_view>

#include "gamefiles/ini_document.h"
#include "platform/geometry.h"

namespace miren {

struct BackgroundPlacement {
  float focusX = 0.6f;  // fraction of the picture's width
  float focusY = 0.3f;
  float zoom = 1;
  int flip = 0;  // non-zero: mirrored left to right
};

// Reads "%f , %f , %f , %d"; the fields before the first that does not read
// replace the defaults. A value that is not a finite number counts as not read.
BackgroundPlacement ParseBackgroundPlacement(std::string_view value);
// The entry of `backgroundName` in [Backgrounds]; the defaults without one.
BackgroundPlacement ReadBackgroundPlacement(const CIniDocument& settings,
                                            std::string_view backgroundName);

struct PlacedBackground {
  platform::RectF rect;  // where the whole picture is drawn
  bool mirrored = false;
};

// A zoom below 1 counts as 1; a flip mirrors the focus as well as the picture.
PlacedBackground PlaceBackground(int imageWidth, int imageHeight,
                                 const BackgroundPlacement& placement);

}  // namespace miren
