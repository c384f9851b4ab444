// The launcher's window icon: the sidebar's monogram circle on the theme's
// accent, drawn by our own code.
#pragma once

#include <string_view>

#include "platform/bitmap.h"
#include "platform/geometry.h"

namespace miren {

inline constexpr int kWindowIconSize = 64;

// A square straight-alpha icon of `size` pixels (64 unless asked): a circle
// shaded from a light to a dark accent with the first letter of
// `serverName`, upper-cased, in white.
platform::Bitmap MakeWindowIcon(platform::Argb accent, std::string_view serverName,
                                int size = kWindowIconSize);

}  // namespace miren
