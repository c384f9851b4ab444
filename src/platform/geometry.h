// Plain geometry and colour values of the painting code. Coordinates are
// pixels as floats; colours are 32-bit ARGB values written 0xAARRGGBB.
#pragma once

#include <cstdint>

namespace miren::platform {

using Argb = std::uint32_t;

constexpr std::uint8_t AlphaOf(Argb c) { return static_cast<std::uint8_t>(c >> 24); }
constexpr std::uint8_t RedOf(Argb c) { return static_cast<std::uint8_t>(c >> 16); }
constexpr std::uint8_t GreenOf(Argb c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t BlueOf(Argb c) { return static_cast<std::uint8_t>(c); }
constexpr Argb MakeArgb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}
// The same colour with its alpha byte replaced.
constexpr Argb WithAlpha(Argb c, std::uint32_t alpha) {
  return (c & 0x00FFFFFF) | ((alpha & 0xFF) << 24);
}

struct PointF {
  float x = 0;
  float y = 0;
};

// (x, y, width, height).
struct RectF {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  constexpr float right() const { return x + width; }
  constexpr float bottom() const { return y + height; }
};

}  // namespace miren::platform
