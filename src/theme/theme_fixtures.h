// Small encoded images for theme tests and the image pack fuzz seeds.
#pragma once

#include <string>

#include "platform/bitmap.h"
#include "platform/image_codec.h"

namespace miren::testing {

// A PNG of one flat colour.
inline std::string FlatPng(int width, int height, platform::Argb color) {
  platform::Bitmap b(width, height, platform::PixelFormat::kArgb);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.SetPixel(x, y, color);
  std::string png, error;
  platform::EncodePng(b, &png, &error);
  return png;
}

}  // namespace miren::testing
