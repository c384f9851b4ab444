#include "ui/main/window_icon.h"

#include <algorithm>
#include <string>

#include "platform/canvas.h"

namespace miren {
namespace {

using platform::Argb;

// Mixes the colour towards (r, g, b) by t, opaque.
Argb Toward(Argb color, int r, int g, int b, float t) {
  auto mix = [t](int from, int to) {
    return static_cast<std::uint32_t>(static_cast<float>(from) + (to - from) * t + 0.5f);
  };
  return platform::MakeArgb(0xFF, mix(platform::RedOf(color), r), mix(platform::GreenOf(color), g),
                            mix(platform::BlueOf(color), b));
}

}  // namespace

platform::Bitmap MakeWindowIcon(platform::Argb accent, std::string_view serverName, int pixels) {
  platform::Bitmap icon(pixels, pixels, platform::PixelFormat::kArgb);
  std::unique_ptr<platform::Canvas> canvas = platform::CreateBitmapCanvas(&icon);
  if (!canvas) return icon;
  canvas->SetSmoothingMode(platform::SmoothingMode::kAntiAlias);
  canvas->SetTextRenderingHint(platform::TextRenderingHint::kAntiAlias);
  // Drawn at each size rather than scaled, so small icons stay sharp; the
  // margin and the rim keep their share of the 64-pixel design.
  const float size = static_cast<float>(pixels);
  const float margin = size / 32;
  const platform::RectF circle{margin, margin, size - 2 * margin, size - 2 * margin};
  canvas->FillEllipse(platform::Brush::LinearGradient(
                          {margin, margin}, {size - margin, size - margin},
                          Toward(accent, 255, 255, 255, 0.25f), Toward(accent, 10, 11, 20, 0.35f)),
                      circle);
  canvas->DrawEllipse({0x5AFFFFFF, std::max(1.0f, size / 32)}, circle);
  // The first byte only when it is ASCII: a UTF-8 lead byte alone is no letter.
  if (!serverName.empty() && static_cast<unsigned char>(serverName[0]) < 0x80) {
    const char letter = static_cast<char>(
        serverName[0] >= 'a' && serverName[0] <= 'z' ? serverName[0] - 'a' + 'A' : serverName[0]);
    platform::TextFormat centred;
    centred.horizontal = platform::TextAlign::kCenter;
    centred.vertical = platform::TextAlign::kCenter;
    canvas->DrawText(std::string(1, letter), circle,
                     {"Segoe UI", size * 0.5f, platform::FontStyle::kBoldItalic}, 0xFFFFFFFF,
                     centred);
  }
  canvas->Flush();
  return icon;
}

}  // namespace miren
