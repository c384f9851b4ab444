// The background layer of the main window, composed once and copied 1:1 by
// every paint: the theme picture (or a gradient) with its overlays, the
// sidebar with the monogram and version, the header logo or title, the
// featured event and the frames of the three fixed cards. Beside it a
// heavily blurred copy of the picture, which the glass cards show through.
#pragma once

#include <string_view>

#include "config/background_placement.h"
#include "platform/bitmap.h"
#include "platform/geometry.h"
#include "ui/render/window_layout.h"

namespace miren {

struct BackgroundLayers {
  platform::Bitmap composed;  // 1100 x 700 times the scale, premultiplied; empty until built
  platform::Bitmap blurred;   // the same size, premultiplied; empty until built
};

// Everything the layer is composed from.
struct BackgroundSource {
  const platform::Bitmap* picture = nullptr;  // the theme background; null or empty: none
  BackgroundPlacement placement;              // how the picture is framed
  const platform::Bitmap* logo = nullptr;     // null or empty: the title is shown instead
  platform::Argb accent = 0xFF8C5AFF;
  std::string_view serverName;  // its first character is the monogram
  std::string_view windowTitle;
  std::string_view eventTitle;  // empty: no featured event
  std::string_view eventLine1;
  std::string_view eventLine2;
  std::string_view clientVersionText;
  // The window's drawing scale: the layers are 1100 x 700 times it.
  float scale = 1;
  // Where the frames of the news card, the server card and the update bar go.
  const WindowLayout* layout = &DefaultWindowLayout();
};

// Replaces both layers.
void BuildBackgroundCache(const BackgroundSource& source, BackgroundLayers* layers);

// The blur of the glass cards: down to 220 x 140, then 78 x 50, then back up
// to the picture's size with the edge pixels continued, so the borders never
// darken.
platform::Bitmap BlurredCopy(const platform::Bitmap& picture);

// The bitmap halved, each time averaging 2 x 2 pixels, until it is less than
// twice the given size either way (never below it); empty when it already is.
platform::Bitmap ReduceBitmap(const platform::Bitmap& from, int width, int height);

}  // namespace miren
