#include "ui/main/plain_frame.h"

#include "ui/main/hit_items.h"
#include "ui/main/window_rules.h"

namespace miren {
namespace {

void Fill(platform::Bitmap& frame, const platform::Rect& rect, const platform::Rect& clip,
          platform::Argb color) {
  const platform::Rect r = platform::Intersection(rect, clip);
  const platform::Argb stored = platform::Premultiply(color);
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) frame.row(y)[x] = stored;
  }
}

}  // namespace

void PaintPlainFrame(const LauncherWindowState& state, platform::Bitmap& frame,
                     const platform::Rect& area, std::uint64_t) {
  const platform::Rect clip = platform::Intersection(area, {0, 0, frame.width(), frame.height()});
  const platform::Argb accent = state.theme.accentColor;
  Fill(frame, clip, clip, 0xFF0A0B14);
  // The clickable items as outlines of the accent, brighter when hovered.
  for (std::size_t i = 0; i < state.hitItems.size(); ++i) {
    const HitItem& item = state.hitItems[i];
    if (!IsHitItemActive(state, item)) continue;
    const platform::Argb color =
        static_cast<int>(i) == state.hovered ? accent : platform::WithAlpha(accent, 0x80);
    const platform::Rect r = item.rect;
    Fill(frame, {r.left, r.top, r.right, r.top + 1}, clip, color);
    Fill(frame, {r.left, r.bottom - 1, r.right, r.bottom}, clip, color);
    Fill(frame, {r.left, r.top, r.left + 1, r.bottom}, clip, color);
    Fill(frame, {r.right - 1, r.top, r.right, r.bottom}, clip, color);
  }
  if (CanLaunchGame(state) || state.phase == PatchPhase::kUpdateAvailable ||
      state.phase == PatchPhase::kFailed) {
    Fill(frame, kMainButtonRect.Inflated(-4), clip, accent);
  }
}

}  // namespace miren
