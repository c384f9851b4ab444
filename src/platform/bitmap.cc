/*
 * Checks sizes, allocates the pixel words and converts between straight and premultiplied alpha.
 * GetPixel and SetPixel convert on the way out and in, so their callers see straight colours in
 * either format. Premultiplying rounds to bytes, so at low alpha a round trip may not return the
 * exact colour.
 */
#include "platform/bitmap.h"

namespace miren::platform {

bool Bitmap::IsValidSize(int width, int height) {
  // The product is taken in 64 bits. Both sides cannot reach their limit together: 16384 x 2048 is
  // exactly 1 << 25 and passes, 16384 x 2049 fails.
  return width > 0 && height > 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide &&
         std::int64_t{width} * height <= kMaxBitmapPixels;
}

Bitmap::Bitmap(int width, int height, PixelFormat format) : format_(format) {
  // Leaves both sides at 0 and the pixels empty; only the format is kept.
  if (!IsValidSize(width, height)) return;
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<std::size_t>(width) * height, 0);
}

Argb Bitmap::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  Argb value = row(y)[x];
  return format_ == PixelFormat::kPremultipliedArgb ? Unpremultiply(value) : value;
}

void Bitmap::SetPixel(int x, int y, Argb color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  row(y)[x] = format_ == PixelFormat::kPremultipliedArgb ? Premultiply(color) : color;
}

Bitmap Bitmap::ConvertedTo(PixelFormat format) const {
  Bitmap result = *this;
  if (format == format_) return result;
  result.format_ = format;
  for (std::uint32_t& word : result.pixels_) {
    word = format == PixelFormat::kPremultipliedArgb ? Premultiply(word) : Unpremultiply(word);
  }
  return result;
}

namespace {

// Rounded a * b / 255 for bytes.
std::uint32_t MulDiv255(std::uint32_t a, std::uint32_t b) {
  // For 255 * 128, t is 32768 and the result (32768 + 128) >> 8 = 128.
  std::uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

}  // namespace

Argb Premultiply(Argb color) {
  std::uint32_t a = AlphaOf(color);
  if (a == 255) return color;
  if (a == 0) return 0;
  return MakeArgb(a, MulDiv255(RedOf(color), a), MulDiv255(GreenOf(color), a),
                  MulDiv255(BlueOf(color), a));
}

Argb Unpremultiply(Argb color) {
  std::uint32_t a = AlphaOf(color);
  if (a == 255) return color;
  if (a == 0) return 0;
  auto channel = [a](std::uint32_t c) {
    // Adding a / 2 rounds to nearest. A colour byte above its alpha overshoots, as 200 at alpha
    // 100 gives 510, so the result is clamped.
    std::uint32_t v = (c * 255 + a / 2) / a;
    return v > 255 ? 255u : v;
  };
  return MakeArgb(a, channel(RedOf(color)), channel(GreenOf(color)), channel(BlueOf(color)));
}

}  // namespace miren::platform
