// How the theme picture is framed on the window, as launcher.ini keeps it
// for each picture under [Backgrounds], keyed by the picture's name:
// "focus x , focus y , zoom , flip".
#pragma once

#include <string_view>

#include "gamefiles/ini_document.h"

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

}  // namespace miren
