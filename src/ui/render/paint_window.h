// The paint cycle of the main window: the composed background copied 1:1,
// then every panel in a fixed order, the Discord panel last while it is open.
// Painting reads the window state and the tick count and changes nothing.
#pragma once

#include <cstdint>

#include "platform/bitmap.h"
#include "platform/geometry.h"
#include "ui/render/window_state.h"

namespace miren {

inline constexpr platform::Rect kWholeWindow{0, 0, kWindowWidth, kWindowHeight};

// The whole window in a new 1100 x 700 premultiplied bitmap.
platform::Bitmap PaintWindow(const LauncherWindowState& state, std::uint64_t tick);

// Repaints at least `area` (in layout pixels) of `frame` (premultiplied,
// 1100 x 700 times the drawing scale of the backgrounds), which
// holds the previous picture: the area grows to every panel it touches, so a
// panel is always drawn whole over a fresh copy of the background, and
// nothing outside the grown area is touched. Returns the area painted.
platform::Rect PaintWindowArea(const LauncherWindowState& state, std::uint64_t tick,
                               platform::Bitmap* frame, const platform::Rect& area);

// Rebuilds the composed and the blurred background from the theme, the
// settings and the client version text.
void BuildBackgroundCache(LauncherWindowState* state);

}  // namespace miren
