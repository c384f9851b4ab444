#include "ui/render/paint_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/drawing_scale.h"
#include "ui/render/background_cache.h"
#include "ui/render/hit_items.h"
#include "ui/render/toolkit.h"
#include "ui/render/window_panels.h"

namespace miren {

using platform::Bitmap;
using platform::InterpolationMode;
using platform::PixelFormat;
using platform::Rect;

const HitItem* PaintContext::hovered() const { return HitItemAt(state, state.hovered); }
const HitItem* PaintContext::pressed() const { return HitItemAt(state, state.pressed); }
const HitItem* PaintContext::Find(HitKind kind) const {
  return HitItemAt(state, FindHitItem(state, kind));
}
bool PaintContext::IsActive(const HitItem& item) const { return IsHitItemActive(state, item); }

namespace {

// A panel drawn at paint time and the pixels its drawing can touch.
struct Layer {
  Rect bounds;
  const Panel* panel;
};

std::vector<Layer> Layers(const LauncherWindowState& state) {
  std::vector<Layer> layers;
  for (const Panel& panel : state.layout) {
    if (panel.draw == nullptr || (panel.shown != nullptr && !panel.shown(state))) continue;
    layers.push_back({PaintBounds(panel), &panel});
  }
  return layers;
}

bool Overlaps(const Rect& a, const Rect& b) { return !platform::Intersection(a, b).empty(); }

// The area grown until no panel reaches partly into it.
Rect GrowToLayers(Rect area, const std::vector<Layer>& layers) {
  for (bool grown = true; grown;) {
    grown = false;
    for (const Layer& layer : layers) {
      if (!Overlaps(area, layer.bounds)) continue;
      const Rect with = platform::Union(area, layer.bounds);
      if (with == area) continue;
      area = with;
      grown = true;
    }
  }
  return platform::Intersection(area, kWholeWindow);
}

// The frame's pixels under a layout area at the frame's scale.
Rect FramePixels(const Rect& area, float scale, const Bitmap& frame) {
  return platform::Intersection(platform::ScaledRect(area, scale),
                                Rect{0, 0, frame.width(), frame.height()});
}

// The composed background's pixels of the area, or the base colour before it
// is built. Both bitmaps are premultiplied and the background is opaque, so
// the copy is the 1:1 nearest-neighbour draw without a canvas.
void CopyBackground(const Bitmap& background, const Rect& pixels, Bitmap* frame) {
  const std::size_t width = static_cast<std::size_t>(pixels.width());
  const bool usable = background.width() == frame->width() &&
                      background.height() == frame->height() &&
                      background.format() == frame->format();
  for (int y = pixels.top; y < pixels.bottom; ++y) {
    std::uint32_t* to = frame->row(y) + pixels.left;
    if (usable) {
      std::memcpy(to, background.row(y) + pixels.left, width * sizeof(std::uint32_t));
    } else {
      std::fill(to, to + width, Palette::Background);
    }
  }
}

}  // namespace

Rect PaintWindowArea(const LauncherWindowState& state, std::uint64_t tick, Bitmap* frame,
                     const Rect& area) {
  if (frame == nullptr || frame->format() != PixelFormat::kPremultipliedArgb ||
      frame->width() < kWindowWidth ||
      frame->height() != static_cast<int>(std::lround(frame->width() * kWindowHeight /
                                                      static_cast<double>(kWindowWidth)))) {
    return {};
  }
  const float scale = static_cast<float>(frame->width()) / kWindowWidth;
  const std::vector<Layer> layers = Layers(state);
  const Rect painted = GrowToLayers(platform::Intersection(area, kWholeWindow), layers);
  if (painted.empty()) return {};
  CopyBackground(state.composedBackground, FramePixels(painted, scale, *frame), frame);
  std::unique_ptr<Canvas> canvas = platform::CreateBitmapCanvas(frame, scale);
  if (!canvas) return painted;
  SetHighQuality(*canvas);
  const PaintContext context{state, tick};
  for (const Layer& layer : layers) {
    if (Overlaps(painted, layer.bounds)) layer.panel->draw(*canvas, context, layer.panel->rect);
  }
  canvas->Flush();
  return painted;
}

Bitmap PaintWindow(const LauncherWindowState& state, std::uint64_t tick) {
  Bitmap frame(kWindowWidth, kWindowHeight, PixelFormat::kPremultipliedArgb);
  PaintWindowArea(state, tick, &frame, kWholeWindow);
  return frame;
}

void BuildBackgroundCache(LauncherWindowState* state) {
  BackgroundSource source;
  source.picture = &state->theme.background;
  source.placement = state->backgroundPlacement;
  source.logo = &state->theme.logo;
  source.accent = state->theme.accentColor;
  source.serverName = state->settings.serverName;
  source.windowTitle = state->settings.gameTitle;
  source.eventTitle = state->settings.eventTitle;
  source.eventLine1 = state->settings.eventLine1;
  source.eventLine2 = state->settings.eventLine2;
  source.clientVersionText = state->clientVersionText;
  source.scale = state->drawingScale;
  source.layout = &state->layout;
  BackgroundLayers layers;
  BuildBackgroundCache(source, &layers);
  state->composedBackground = std::move(layers.composed);
  state->blurredBackground = std::move(layers.blurred);
}

}  // namespace miren
