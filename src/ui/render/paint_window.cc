#include "ui/render/paint_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/drawing_scale.h"
#include "ui/main/hit_items.h"
#include "ui/render/background_cache.h"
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

using DrawFunction = void (*)(Canvas&, const PaintContext&);

// A panel and the pixels its drawing can touch at most (anti-aliased edges,
// glows and the pressed offset included).
struct Layer {
  Rect bounds;
  DrawFunction draw;
};

constexpr Rect kSidebarTabsBounds{0, 112, 84, 482};
constexpr Rect kWindowButtonsBounds{951, 15, 1081, 53};
constexpr Rect kServerCardBounds{780, 404, 1084, 564};
constexpr Rect kNewsBounds{108, 536, 528, 676};
constexpr Rect kBannerBounds{106, 332, 530, 526};
// The card's shadow reaches 6 pixels out and 3 further down.
constexpr Rect kClubWarBounds{100, 230, 536, 332};
constexpr Rect kUpdateStatusBounds{556, 584, 762, 660};
constexpr Rect kCheckButtonBounds{770, 592, 826, 661};
// The halo grows the button by 12.
constexpr Rect kMainButtonBounds{822, 574, 1086, 678};

// The header's social links with their hover labels.
Rect SocialLinksBounds(const LauncherWindowState& state) {
  Rect bounds;
  for (const HitItem& item : state.hitItems) {
    if (item.kind != HitKind::kLinkRow || item.label.empty()) continue;
    const int cx = (item.rect.left + item.rect.right) / 2;
    bounds = platform::Union(bounds, item.rect.Inflated(1));
    bounds =
        platform::Union(bounds, Rect{cx - 61, item.rect.bottom, cx + 61, item.rect.bottom + 21});
  }
  return bounds;
}

std::vector<Layer> Layers(const LauncherWindowState& state) {
  std::vector<Layer> layers = {
      {kSidebarTabsBounds, DrawSidebarTabs}, {kWindowButtonsBounds, DrawWindowButtons},
      {kServerCardBounds, DrawServerCard},   {kNewsBounds, DrawNewsRows},
      {kBannerBounds, DrawBanner},
  };
  if (!state.clubWar.url.empty()) layers.push_back({kClubWarBounds, DrawClubWarCard});
  layers.push_back({kUpdateStatusBounds, DrawUpdateStatus});
  layers.push_back({kCheckButtonBounds, DrawCheckButton});
  layers.push_back({kMainButtonBounds, DrawMainButton});
  const Rect social = SocialLinksBounds(state);
  if (!social.empty()) layers.push_back({social, DrawSocialLinks});
  if (state.discordPanelOpen) layers.push_back({kWholeWindow, DrawDiscordPanel});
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
    if (Overlaps(painted, layer.bounds)) layer.draw(*canvas, context);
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
  source.pictureName = state->theme.backgroundName;
  source.logo = &state->theme.logo;
  source.accent = state->theme.accentColor;
  source.settings = &state->launcherIni;
  source.serverName = state->settings.serverName;
  source.windowTitle = state->settings.gameTitle;
  source.eventTitle = state->settings.eventTitle;
  source.eventLine1 = state->settings.eventLine1;
  source.eventLine2 = state->settings.eventLine2;
  source.clientVersionText = state->clientVersionText;
  source.scale = state->drawingScale;
  BackgroundLayers layers;
  BuildBackgroundCache(source, &layers);
  state->composedBackground = std::move(layers.composed);
  state->blurredBackground = std::move(layers.blurred);
}

}  // namespace miren
