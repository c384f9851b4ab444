#include "ui/render/background_cache.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "ui/render/background_placement.h"
#include "ui/render/initial.h"
#include "ui/render/toolkit.h"

namespace miren {

using platform::BitmapDrawOptions;
using platform::Brush;
using platform::InterpolationMode;
using platform::Pen;
using platform::PixelFormat;
using platform::PointF;
using platform::WithAlpha;

namespace {

constexpr int kWidth = 1100;
constexpr int kHeight = 700;
constexpr float kW = kWidth;
constexpr float kH = kHeight;
// Holds colour only: each use goes through WithAlpha, and drawn as it is it would be fully
// transparent.
constexpr Argb kShade = 0x06070E;  // the dark blue-black of the overlays, without alpha
constexpr Argb kHeadingColor = 0xFFCDCFDE;

Bitmap NewLayer(int width, int height) {
  return Bitmap(width, height, PixelFormat::kPremultipliedArgb);
}

// `from` drawn into a new bitmap of the given size with bilinear filtering.
Bitmap Resized(const Bitmap& from, int width, int height) {
  Bitmap to = NewLayer(width, height);
  if (std::unique_ptr<Canvas> canvas = platform::CreateBitmapCanvas(&to)) {
    SetHighQuality(*canvas);
    canvas->SetInterpolationMode(InterpolationMode::kBilinear);
    canvas->DrawBitmap(from, RectF{0, 0, float(width), float(height)},
                       RectF{0, 0, float(from.width()), float(from.height())});
    canvas->Flush();
  }
  return to;
}

bool Present(const Bitmap* b) { return b != nullptr && !b->empty(); }

void DrawPicture(Canvas& c, const BackgroundSource& source) {
  c.Clear(Palette::Background);
  if (Present(source.picture)) {
    const Bitmap& picture = *source.picture;
    PlacedBackground placed = PlaceBackground(picture.width(), picture.height(), source.placement);
    BitmapDrawOptions options;
    options.mirrorX = placed.mirrored;
    // Reduced to less than twice its drawn size first, the picture then
    // draws with bilinear filtering at the quality of a box filter.
    const Bitmap reduced = ReduceBitmap(picture, static_cast<int>(std::ceil(placed.rect.width)),
                                        static_cast<int>(std::ceil(placed.rect.height)));
    const Bitmap& drawn = reduced.empty() ? picture : reduced;
    c.SetInterpolationMode(InterpolationMode::kBilinear);
    c.DrawBitmap(drawn, placed.rect, RectF{0, 0, float(drawn.width()), float(drawn.height())},
                 options);
    c.SetInterpolationMode(InterpolationMode::kHighQualityBicubic);
  } else {
    c.FillRectangle(Brush::LinearGradient(PointF{0, 0}, PointF{kW, kH},
                                          BlendColor(source.accent, 10, 11, 20, 0.55f, 0xFF),
                                          Palette::Background),
                    RectF{0, 0, kW, kH});
  }
}

void DrawOverlays(Canvas& c, Argb accent, const Bitmap& blurred) {
  c.FillRectangle(Brush::Solid(WithAlpha(accent, 0x12)), RectF{0, 0, kW, kH});
  c.FillRectangle(Brush::LinearGradient(PointF{83, 0}, PointF{620, 0}, WithAlpha(kShade, 0xAA),
                                        WithAlpha(kShade, 0)),
                  RectF{84, 0, 536, 700});
  c.FillRectangle(Brush::LinearGradient(PointF{0, 300}, PointF{0, 701}, WithAlpha(kShade, 0),
                                        WithAlpha(kShade, 0xD7)),
                  RectF{0, 300, 1100, 400});
  c.FillRectangle(Brush::LinearGradient(PointF{0, -1}, PointF{0, 120}, WithAlpha(kShade, 0xAA),
                                        WithAlpha(kShade, 0)),
                  RectF{0, 0, 1100, 120});
  const RectF glow{640, 430, 620, 420};
  c.FillEllipse(Brush::RadialGradient(glow, WithAlpha(accent, 0x3C), WithAlpha(accent, 0)), glow);

  const RectF sidebar{0, 0, 84, 700};
  Path clip;
  clip.AddRectangle(sidebar);
  c.SetClip(clip);
  if (!blurred.empty()) {
    c.SetInterpolationMode(InterpolationMode::kNearestNeighbor);
    c.DrawBitmap(blurred, sidebar, LayerRegion(blurred, sidebar));
    c.SetInterpolationMode(InterpolationMode::kHighQualityBicubic);
  }
  c.FillRectangle(Brush::Solid(0xC8070810), sidebar);
  c.ResetClip();

  c.FillRectangle(Brush::LinearGradient(PointF{0, 0}, PointF{0, 700}, WithAlpha(accent, 0),
                                        WithAlpha(accent, 0xA0)),
                  RectF{83, 0, 1, 700});
  const RectF circle{19, 30, 46, 46};
  c.FillEllipse(Brush::LinearGradient(PointF{19, 30}, PointF{65, 76},
                                      BlendColor(accent, 255, 255, 255, 0.25f, 0xFF),
                                      BlendColor(accent, 10, 11, 20, 0.35f, 0xFF)),
                circle);
  c.DrawEllipse(Pen{0x5AFFFFFF, 1.2f}, circle);
}

void DrawHeader(Canvas& c, const BackgroundSource& source) {
  if (Present(source.logo)) {
    const Bitmap& logo = *source.logo;
    // The logo is always 96 high and its width follows its proportions: 200 x 100 becomes 192 x
    // 96. The shadow reaches 40 past it at each side and 20 above and below, here 272 x 136.
    const float w = static_cast<float>(logo.width()) * 96 / static_cast<float>(logo.height());
    const RectF shadow{66, -2, w + 80, 136};
    c.FillEllipse(Brush::RadialGradient(shadow, 0x6E04050A, 0x0004050A), shadow);
    c.DrawBitmap(logo, RectF{106, 18, w, 96},
                 RectF{0, 0, float(logo.width()), float(logo.height())});
  } else {
    DrawTextBox(c, source.windowTitle, RectF{108, 20, 400, 60}, 34, FontStyle::kBoldItalic,
                Palette::TextPrimary, TextAlign::kNear, TextAlign::kCenter);
  }
  // Without a title the two event lines are dropped as well, even if they hold text.
  if (source.eventTitle.empty()) return;
  c.FillRectangle(Brush::Solid(WithAlpha(source.accent, 0xFF)), RectF{112, 140, 4, 62});
  DrawTextBox(c, source.eventTitle, RectF{128, 132, 520, 44}, 30, FontStyle::kBoldItalic,
              Palette::TextPrimary, TextAlign::kNear, TextAlign::kCenter);
  DrawTextBox(c, source.eventLine1, RectF{128, 172, 520, 26}, 16, FontStyle::kBold, 0xFFE1E3F0,
              TextAlign::kNear, TextAlign::kCenter);
  DrawTextBox(c, source.eventLine2, RectF{128, 196, 520, 24}, 14, FontStyle::kRegular,
              Palette::TextSecondary, TextAlign::kNear, TextAlign::kCenter);
}

// Positions are offsets from the card's corner. Glyph and heading boxes share the same top and
// height, which keeps the two on one line.
void DrawCardFrame(Canvas& c, const RectF& card, float radius, int tint, Argb accent,
                   const Bitmap& blurred, char32_t glyph, std::string_view heading,
                   float headingWidth) {
  DrawGlassCard(c, card, radius, tint, accent, &blurred);
  DrawGlyph(c, glyph, RectF{card.x + 14, card.y + 8, 20, 26}, 14, WithAlpha(accent, 0xFF));
  DrawTextBox(c, heading, RectF{card.x + 38, card.y + 8, headingWidth, 26}, 13, FontStyle::kBold,
              kHeadingColor, TextAlign::kNear, TextAlign::kCenter);
}

}  // namespace

Bitmap ReduceBitmap(const Bitmap& from, int width, int height) {
  if (from.empty() || width <= 0 || height <= 0) return {};
  // One side at twice its target is enough to start halving; max then holds the other at its
  // target. For example 1000 x 100 reduced for 100 x 80 goes through 500 x 80 and 250 x 80 to 125
  // x 80.
  if (from.width() < 2 * width && from.height() < 2 * height) return {};
  // Each halving samples between four pixels, so it averages them exactly.
  Bitmap level = Resized(from, std::max(width, (from.width() + 1) / 2),
                         std::max(height, (from.height() + 1) / 2));
  while (level.width() >= 2 * width || level.height() >= 2 * height) {
    level = Resized(level, std::max(width, (level.width() + 1) / 2),
                    std::max(height, (level.height() + 1) / 2));
  }
  return level;
}

Bitmap BlurredCopy(const Bitmap& picture) {
  auto reduced = [](const Bitmap& from, int width, int height) {
    Bitmap halved = ReduceBitmap(from, width, height);
    return Resized(halved.empty() ? from : halved, width, height);
  };
  // A 1100 x 700 picture is halved to 550 x 350 and 275 x 175, then fitted to 220 x 140; the next
  // step goes through 110 x 70 to 78 x 50.
  const Bitmap small = reduced(picture, 220, 140);
  const Bitmap smaller = reduced(small, 78, 50);
  // Enlarged bilinearly, the canvas's clamped edges are exactly the mirrored
  // wrap: both sample the edge pixel past the border, so nothing fades.
  return Resized(smaller, picture.width(), picture.height());
}

void BuildBackgroundCache(const BackgroundSource& source, BackgroundLayers* layers) {
  // Drawn at the window's scale, so the picture is sampled and the text laid
  // out at the size the screen shows them.
  const float scale = source.scale > 0 ? source.scale : 1;
  const int width = static_cast<int>(std::lround(kW * scale));
  const int height = static_cast<int>(std::lround(kH * scale));
  Bitmap picture = NewLayer(width, height);
  if (std::unique_ptr<Canvas> c = platform::CreateBitmapCanvas(&picture, scale)) {
    SetHighQuality(*c);
    DrawPicture(*c, source);
    c->Flush();
  }
  Bitmap blurred = BlurredCopy(picture);

  Bitmap composed = NewLayer(width, height);
  if (std::unique_ptr<Canvas> c = platform::CreateBitmapCanvas(&composed, scale)) {
    SetHighQuality(*c);
    c->SetInterpolationMode(InterpolationMode::kNearestNeighbor);
    c->DrawBitmap(picture, RectF{0, 0, kW, kH},
                  RectF{0, 0, float(picture.width()), float(picture.height())});
    c->SetInterpolationMode(InterpolationMode::kHighQualityBicubic);
    DrawOverlays(*c, source.accent, blurred);
    DrawTextBox(*c, UpperInitial(source.serverName), RectF{19, 30, 46, 46}, 24,
                FontStyle::kBoldItalic, Palette::White, TextAlign::kCenter, TextAlign::kCenter);
    DrawHeader(*c, source);
    const WindowLayout& layout = *source.layout;
    DrawCardFrame(*c, PanelOf(layout, PanelId::kNews).rect.ToRectF(), 12, 150, source.accent,
                  blurred, U'\uE8A5', "LATEST NEWS", 280);
    DrawCardFrame(*c, PanelOf(layout, PanelId::kServerCard).rect.ToRectF(), 12, 150, source.accent,
                  blurred, U'\uE968', "SERVER", 200);
    const RectF bar = PanelOf(layout, PanelId::kUpdateBar).rect.ToRectF();
    DrawGlassCard(*c, bar, 14, 165, source.accent, &blurred);
    DrawTextBox(*c, "GAME CLIENT", RectF{bar.x + 18, bar.y + 12, 200, 22}, 12, FontStyle::kBold,
                Palette::TextSecondary, TextAlign::kNear, TextAlign::kCenter);
    std::string version = "v";
    version.append(source.clientVersionText);
    DrawTextBox(*c, version, RectF{0, 660, 84, 24}, 11, FontStyle::kRegular, Palette::TextSecondary,
                TextAlign::kCenter, TextAlign::kCenter);
    c->Flush();
  }
  layers->composed = std::move(composed);
  layers->blurred = std::move(blurred);
}

}  // namespace miren
