// The drawing operations every painted panel shares: the palette, colour
// blending, rounded rectangles, the glass card, buttons, the toggle switch,
// text and icon glyphs, social-network icons and saving a bitmap as PNG.
// Brushes, pens, paths and fonts live for one call; nothing is cached.
#pragma once

#include <string>
#include <string_view>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/geometry.h"
#include "platform/path.h"

namespace miren {

using platform::Argb;
using platform::Bitmap;
using platform::Canvas;
using platform::FontStyle;
using platform::Path;
using platform::RectF;
using platform::TextAlign;

struct Palette {
  static constexpr Argb Background = 0xFF0A0B14;
  static constexpr Argb PanelDark = 0xE110111E;
  static constexpr Argb BorderFaint = 0x32FFFFFF;
  static constexpr Argb TextPrimary = 0xFFEEEEF6;
  static constexpr Argb TextSecondary = 0xFF9698AC;
  static constexpr Argb TextDim = 0xFF6E7082;
  static constexpr Argb Green = 0xFF40D678;
  static constexpr Argb Red = 0xFFF05050;
  static constexpr Argb Amber = 0xFFF0BE3C;
  static constexpr Argb White = 0xFFFFFFFF;
  static constexpr Argb DiscordBlue = 0xFF5865F2;
};

inline constexpr Argb kDefaultAccent = 0xFF8C5AFF;

inline constexpr std::string_view kTextFamily = "Segoe UI";
inline constexpr std::string_view kIconFamily = "Segoe MDL2 Assets";
inline constexpr std::string_view kSymbolFamily = "Segoe UI Symbol";

// Anti-aliased shapes, high-quality bicubic images, half-pixel offset and
// grid-fitted text.
void SetHighQuality(Canvas& canvas);

// Moves each of red, green and blue of `base` the fraction t towards the
// target, truncating; the alpha byte becomes `alpha`.
Argb BlendColor(Argb base, int targetRed, int targetGreen, int targetBlue, float t, int alpha);

// Replaces `path` with a rectangle whose corners are quarter arcs of
// diameter min(2 r, width, height): a stadium when r is over half a side.
void RoundedRectPath(Path& path, const RectF& rect, float radius);
void FillRoundedRect(Canvas& canvas, const RectF& rect, float radius, Argb color);

// A dark translucent card with a soft shadow, a top sheen and a faint
// outline. `blurredBackground`, when given, shows through the card; it has
// the canvas's size and is drawn unscaled.
// The pixels of a window-sized layer (the blurred or composed background,
// made at the window's drawing scale) under a rectangle of the 1100-wide
// layout.
RectF LayerRegion(const Bitmap& layer, const RectF& rect);

void DrawGlassCard(Canvas& canvas, const RectF& rect, float radius, int tintAlpha, Argb accent,
                   const Bitmap* blurredBackground);

// One line of text in the box, ending in an ellipsis when it does not fit.
void DrawTextBox(Canvas& canvas, std::string_view text, const RectF& rect, float size,
                 FontStyle style, Argb color, TextAlign horizontal, TextAlign vertical,
                 std::string_view family = kTextFamily);

// One icon glyph, addressed by its icon-font code point, centred in the box.
void DrawGlyph(Canvas& canvas, char32_t codePoint, const RectF& rect, float size, Argb color);

void DrawPrimaryButton(Canvas& canvas, const RectF& rect, Argb accent, bool enabled, bool hovered,
                       bool pressed, float radius);
void DrawSecondaryButton(Canvas& canvas, const RectF& rect, Argb color, bool enabled, bool hovered,
                         bool pressed, float radius);
void DrawToggle(Canvas& canvas, const RectF& rect, Argb accent, bool on, bool hovered);

// instagram, tiktok, facebook, discord and youtube in any letter case; any
// other name draws a globe.
void DrawSocialIcon(Canvas& canvas, std::string_view name, const RectF& rect, Argb color);

bool SavePng(const Bitmap& bitmap, const std::string& path);

}  // namespace miren
