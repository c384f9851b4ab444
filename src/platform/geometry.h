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

// Whole pixels of a window's client area or of the screen.
struct Point {
  int x = 0;
  int y = 0;

  friend constexpr bool operator==(const Point&, const Point&) = default;
};

// (left, top, right, bottom); right and bottom are exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  constexpr int width() const { return right - left; }
  constexpr int height() const { return bottom - top; }
  constexpr bool empty() const { return right <= left || bottom <= top; }
  constexpr bool Contains(Point p) const {
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
  }
  // The rectangle grown by `by` pixels on every side (shrunk when negative).
  constexpr Rect Inflated(int by) const { return {left - by, top - by, right + by, bottom + by}; }
  constexpr RectF ToRectF() const {
    return {static_cast<float>(left), static_cast<float>(top), static_cast<float>(width()),
            static_cast<float>(height())};
  }

  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// The smallest rectangle holding both; an empty one adds nothing.
constexpr Rect Union(const Rect& a, const Rect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
          a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

// The common part; empty when they do not overlap.
constexpr Rect Intersection(const Rect& a, const Rect& b) {
  Rect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
         a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
  if (r.empty()) return {};
  return r;
}

}  // namespace miren::platform
