// A 32-bit ARGB pixel buffer: the target of a canvas and the result of image
// decoding. Pixels are stored as native 32-bit words 0xAARRGGBB, row after
// row without padding.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/geometry.h"

namespace miren::platform {

enum class PixelFormat {
  kArgb,               // straight alpha: colour bytes are independent of alpha
  kPremultipliedArgb,  // colour bytes already multiplied by alpha
};

// Decoders and canvases refuse larger images, so hostile headers cannot ask
// for gigabytes.
constexpr int kMaxBitmapSide = 16384;
constexpr std::int64_t kMaxBitmapPixels = std::int64_t{1} << 25;

class Bitmap {
 public:
  Bitmap() = default;
  // Fully transparent. A size of 0, a negative size or one above the limits
  // gives an empty bitmap.
  Bitmap(int width, int height, PixelFormat format);

  static bool IsValidSize(int width, int height);

  bool empty() const { return pixels_.empty(); }
  int width() const { return width_; }
  int height() const { return height_; }
  PixelFormat format() const { return format_; }

  // Raw words in the bitmap's own format.
  std::uint32_t* data() { return pixels_.data(); }
  const std::uint32_t* data() const { return pixels_.data(); }
  std::uint32_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  const std::uint32_t* row(int y) const {
    return pixels_.data() + static_cast<std::size_t>(y) * width_;
  }

  // Straight-alpha colour of a pixel whatever the storage format; 0 outside.
  Argb GetPixel(int x, int y) const;
  // Stores a straight-alpha colour; ignored outside.
  void SetPixel(int x, int y, Argb color);

  // The same image in another storage format.
  Bitmap ConvertedTo(PixelFormat format) const;

 private:
  int width_ = 0;
  int height_ = 0;
  PixelFormat format_ = PixelFormat::kArgb;
  std::vector<std::uint32_t> pixels_;
};

Argb Premultiply(Argb color);
Argb Unpremultiply(Argb color);

}  // namespace miren::platform
