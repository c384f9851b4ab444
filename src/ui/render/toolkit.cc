#include "ui/render/toolkit.h"

#include <algorithm>

#include "common/text.h"
#include "common/unicode.h"
#include "platform/image_codec.h"

namespace miren {

using platform::Brush;
using platform::InterpolationMode;
using platform::Pen;
using platform::PixelOffsetMode;
using platform::PointF;
using platform::SmoothingMode;
using platform::TextFormat;
using platform::TextRenderingHint;
using platform::TextTrimming;
using platform::WithAlpha;

namespace {

RectF Grown(const RectF& r, float by) {
  return RectF{r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

}  // namespace

void SetHighQuality(Canvas& canvas) {
  canvas.SetSmoothingMode(SmoothingMode::kAntiAlias);
  canvas.SetInterpolationMode(InterpolationMode::kHighQualityBicubic);
  canvas.SetPixelOffsetMode(PixelOffsetMode::kHalf);
  canvas.SetTextRenderingHint(TextRenderingHint::kClearTypeGridFit);
}

Argb BlendColor(Argb base, int targetRed, int targetGreen, int targetBlue, float t, int alpha) {
  auto mix = [t](int from, int to) {
    int value = static_cast<int>(static_cast<float>(from) + static_cast<float>(to - from) * t);
    return std::clamp(value, 0, 255);
  };
  int r = mix(platform::RedOf(base), targetRed);
  int g = mix(platform::GreenOf(base), targetGreen);
  int b = mix(platform::BlueOf(base), targetBlue);
  return platform::MakeArgb(static_cast<std::uint32_t>(alpha), static_cast<std::uint32_t>(r),
                            static_cast<std::uint32_t>(g), static_cast<std::uint32_t>(b));
}

void RoundedRectPath(Path& path, const RectF& rect, float radius) {
  path.Reset();
  float d = std::min({2 * radius, rect.width, rect.height});
  d = std::max(d, 0.0f);
  path.AddArc(RectF{rect.x, rect.y, d, d}, 180, 90);
  path.AddArc(RectF{rect.right() - d, rect.y, d, d}, 270, 90);
  path.AddArc(RectF{rect.right() - d, rect.bottom() - d, d, d}, 0, 90);
  path.AddArc(RectF{rect.x, rect.bottom() - d, d, d}, 90, 90);
  path.CloseFigure();
}

void FillRoundedRect(Canvas& canvas, const RectF& rect, float radius, Argb color) {
  Path path;
  RoundedRectPath(path, rect, radius);
  canvas.FillPath(Brush::Solid(color), path);
}

RectF LayerRegion(const Bitmap& layer, const RectF& rect) {
  constexpr float kLayoutWidth = 1100;
  const float k = static_cast<float>(layer.width()) / kLayoutWidth;
  return RectF{rect.x * k, rect.y * k, rect.width * k, rect.height * k};
}

void DrawGlassCard(Canvas& canvas, const RectF& rect, float radius, int tintAlpha, Argb accent,
                   const Bitmap* blurredBackground) {
  for (int d = 3; d >= 1; --d) {
    RectF shadow = Grown(rect, 2.0f * d);
    shadow.y += 3;
    FillRoundedRect(canvas, shadow, radius + 2.0f * d, 0x16000000);
  }
  Path card;
  RoundedRectPath(card, rect, radius);
  canvas.SetClip(card);
  if (blurredBackground != nullptr && !blurredBackground->empty()) {
    canvas.SetInterpolationMode(InterpolationMode::kNearestNeighbor);
    canvas.DrawBitmap(*blurredBackground, rect, LayerRegion(*blurredBackground, rect));
    canvas.SetInterpolationMode(InterpolationMode::kHighQualityBicubic);
  }
  canvas.FillRectangle(Brush::Solid(WithAlpha(0x080912, static_cast<std::uint32_t>(tintAlpha))),
                       rect);
  canvas.FillRectangle(Brush::LinearGradient(PointF{rect.x, rect.y - 1},
                                             PointF{rect.x, rect.y + 46}, 0x16FFFFFF, 0x00FFFFFF),
                       RectF{rect.x, rect.y, rect.width, 46});
  canvas.FillRectangle(Brush::Solid(WithAlpha(accent, 0x0A)), rect);
  canvas.ResetClip();
  canvas.DrawPath(Pen{0x26FFFFFF, 1}, card);
}

void DrawTextBox(Canvas& canvas, std::string_view text, const RectF& rect, float size,
                 FontStyle style, Argb color, TextAlign horizontal, TextAlign vertical,
                 std::string_view family) {
  canvas.DrawText(text, rect, platform::Font{std::string(family), size, style}, color,
                  TextFormat{horizontal, vertical, TextTrimming::kEllipsisCharacter, false});
}

void DrawGlyph(Canvas& canvas, char32_t codePoint, const RectF& rect, float size, Argb color) {
  DrawTextBox(canvas, Utf8FromCodePoint(codePoint), rect, size, FontStyle::kRegular, color,
              TextAlign::kCenter, TextAlign::kCenter, kIconFamily);
}

void DrawPrimaryButton(Canvas& canvas, const RectF& rect, Argb accent, bool enabled, bool hovered,
                       bool pressed, float radius) {
  RectF r = rect;
  if (pressed) r.y += 1;
  if (enabled && (hovered || pressed)) {
    for (int k = 3; k >= 1; --k) {
      FillRoundedRect(canvas, Grown(r, 3.0f * k), radius + 3.0f * k,
                      WithAlpha(accent, static_cast<std::uint32_t>(0x68 - 0x1A * k)));
    }
  }
  Argb top = 0xFF505260;
  Argb bottom = 0xFF3C3E4C;
  if (enabled) {
    top = BlendColor(accent, 255, 255, 255, hovered ? 0.28f : 0.12f, 0xFF);
    bottom = BlendColor(accent, 10, 11, 20, hovered ? 0.20f : 0.35f, 0xFF);
  }
  Path body;
  RoundedRectPath(body, r, radius);
  canvas.FillPath(
      Brush::LinearGradient(PointF{r.x, r.y - 1}, PointF{r.x, r.bottom() + 1}, top, bottom), body);
  canvas.DrawPath(Pen{enabled ? 0x78FFFFFFu : 0x32FFFFFFu, 1.5f}, body);
}

void DrawSecondaryButton(Canvas& canvas, const RectF& rect, Argb color, bool enabled, bool hovered,
                         bool pressed, float radius) {
  RectF r = rect;
  if (pressed) r.y += 1;
  const bool lit = enabled && hovered;
  Path body;
  RoundedRectPath(body, r, radius);
  canvas.FillPath(Brush::Solid(lit ? WithAlpha(color, 0x3C) : 0x1CFFFFFFu), body);
  Argb outline = lit ? WithAlpha(color, 0xFF) : (enabled ? 0x46FFFFFFu : 0x1EFFFFFFu);
  canvas.DrawPath(Pen{outline, 1.2f}, body);
}

void DrawToggle(Canvas& canvas, const RectF& rect, Argb accent, bool on, bool hovered) {
  Argb track = on ? WithAlpha(accent, 0xFF) : (hovered ? 0x50FFFFFFu : 0x37FFFFFFu);
  FillRoundedRect(canvas, rect, rect.height / 2, track);
  float knob = rect.height - 6;
  float x = on ? rect.x + rect.width - knob - 3 : rect.x + 3;
  canvas.FillEllipse(Brush::Solid(Palette::White), RectF{x, rect.y + 3, knob, knob});
}

void DrawSocialIcon(Canvas& canvas, std::string_view name, const RectF& rect, Argb color) {
  const std::string n = LowerAscii(name);
  const float cx = rect.x + rect.width / 2;
  const float cy = rect.y + rect.height / 2;
  if (n == "instagram") {
    Path square;
    RoundedRectPath(square, RectF{cx - 8, cy - 8, 16, 16}, 4.5f);
    canvas.DrawPath(Pen{color, 1.8f}, square);
    canvas.DrawEllipse(Pen{color, 1.8f}, RectF{cx - 3.8f, cy - 3.8f, 7.6f, 7.6f});
    canvas.FillEllipse(Brush::Solid(color), RectF{cx + 3.2f, cy - 6.2f, 2.6f, 2.6f});
  } else if (n == "tiktok") {
    DrawTextBox(canvas, "\u266A", rect, 18, FontStyle::kBold, color, TextAlign::kCenter,
                TextAlign::kCenter, kSymbolFamily);
  } else if (n == "facebook") {
    DrawTextBox(canvas, "f", rect, 19, FontStyle::kBold, color, TextAlign::kCenter,
                TextAlign::kCenter, kTextFamily);
  } else if (n == "discord") {
    FillRoundedRect(canvas, RectF{cx - 9, cy - 6, 18, 12}, 5, color);
    canvas.FillEllipse(Brush::Solid(0xFF141522), RectF{cx - 5.5f, cy - 2.2f, 3.6f, 4});
    canvas.FillEllipse(Brush::Solid(0xFF141522), RectF{cx + 1.9f, cy - 2.2f, 3.6f, 4});
  } else if (n == "youtube") {
    DrawGlyph(canvas, U'\uE768', rect, 13, color);
  } else {
    DrawGlyph(canvas, U'\uE774', rect, 15, color);
  }
}

bool SavePng(const Bitmap& bitmap, const std::string& path) {
  std::string error;
  return platform::SavePngFile(bitmap, path, &error);
}

}  // namespace miren
