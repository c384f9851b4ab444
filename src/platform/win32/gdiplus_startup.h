// GDI+ must be started before its first call; every canvas and image call
// of this layer makes sure it is, so no caller has to know the order.
#pragma once

namespace miren::platform {

// Starts GDI+ on the first call of the process (it stays started until the
// process ends); false when it cannot be started.
bool EnsureGdiplusStarted();

}  // namespace miren::platform
