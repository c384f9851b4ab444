// The scale the desktop asks programs to draw at on Linux.
#pragma once

namespace miren::platform {

// The X desktop's "Xft.dpi" resource divided by 96, as the desktop's
// settings set it for every program; 1 where none is set or there is no X
// display.
float DesktopScale();

}  // namespace miren::platform
