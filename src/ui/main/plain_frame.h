// A plain picture of the main window for builds without its full painting:
// the background colour, the accent outline and the main button's place.
#pragma once

#include <cstdint>

#include "platform/bitmap.h"
#include "platform/geometry.h"
#include "ui/main/window_state.h"

namespace miren {

void PaintPlainFrame(const LauncherWindowState& state, platform::Bitmap& frame,
                     const platform::Rect& area, std::uint64_t tick);

}  // namespace miren
