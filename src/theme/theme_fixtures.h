// Small encoded images and hand-made image pack files for theme tests and the
// image pack fuzz driver.
#pragma once

#include <cstdint>
#include <string>

#include "gamefiles/container_fixtures.h"
#include "gamefiles/packed_container.h"
#include "platform/bitmap.h"
#include "platform/image_codec.h"
#include "theme/image_pack.h"

namespace miren::testing {

// A bitmap of one flat colour.
inline platform::Bitmap FlatBitmap(int width, int height, platform::Argb color,
                                   platform::PixelFormat format = platform::PixelFormat::kArgb) {
  platform::Bitmap b(width, height, format);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.SetPixel(x, y, color);
  return b;
}

// A PNG of one flat colour.
inline std::string FlatPng(int width, int height, platform::Argb color) {
  std::string png, error;
  platform::EncodePng(FlatBitmap(width, height, color), &png, &error);
  return png;
}

// The entry count that opens a pack payload.
inline std::string ImagePackCount(std::uint32_t count) {
  std::string bytes;
  AppendLittleEndian32(&bytes, count);
  return bytes;
}

// One directory entry: the name padded with zero bytes, offset and size.
inline std::string ImagePackEntry(std::string name, std::uint32_t offset, std::uint32_t size) {
  name.resize(kImagePackNameSize, '\0');
  AppendLittleEndian32(&name, offset);
  AppendLittleEndian32(&name, size);
  return name;
}

// A pack file around a payload given in clear, which is scrambled as the
// pack writer would; unlike BuildImagePack it takes any payload, however
// broken.
inline std::string WrapImagePackPayload(std::string payload, std::uint32_t version = 1) {
  std::string file = "QZPK";
  AppendLittleEndian32(&file, version);
  AppendLittleEndian32(&file, 7);
  AppendLittleEndian32(&file, 9);
  Scramble(reinterpret_cast<std::uint8_t*>(payload.data()), payload.size(), 7, 9);
  return file + payload;
}

}  // namespace miren::testing
