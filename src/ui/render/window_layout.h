// The panels of the main window in one table: where each panel is, how far
// its drawing reaches past that, which clickable items it places and how it
// is drawn. Hit-testing, repainting and painting all read the table, so
// moving a panel is an edit of its rectangle and nothing else.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "platform/geometry.h"

namespace miren {

namespace platform {
class Canvas;
}

struct HitItem;
struct LauncherWindowState;
struct PaintContext;

// In painting order: a later panel is drawn over an earlier one.
enum class PanelId : std::size_t {
  kSidebarTabs,
  kWindowButtons,
  kServerCard,
  kNews,
  kBanner,
  kClubWar,
  kUpdateBar,  // the frame of the three below, in the composed background
  kUpdateStatus,
  kCheckButton,
  kMainButton,
  kSocialLinks,
  kDiscordPanel,
  kCount,
};
inline constexpr std::size_t kPanelCount = static_cast<std::size_t>(PanelId::kCount);

// Pixels a panel's drawing reaches past its rectangle on each side:
// anti-aliased edges, shadows, glows and the pressed look's offset.
struct PaintMargin {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Appends the panel's clickable items, placed inside `panel`.
using PanelItems = void (*)(const LauncherWindowState& state, const platform::Rect& panel,
                            std::vector<HitItem>* items);
// Draws the panel from the state inside `panel` (and its margin).
using PanelDraw = void (*)(platform::Canvas& canvas, const PaintContext& context,
                           const platform::Rect& panel);
// Whether the panel is there at all in this state.
using PanelShown = bool (*)(const LauncherWindowState& state);

struct Panel {
  PanelId id = PanelId::kCount;
  platform::Rect rect;    // the panel itself: everything it places and draws follows it
  int repaintGrowth = 0;  // a repaint of the panel asks for its rectangle grown by this
  PaintMargin paintMargin;
  PanelItems items = nullptr;  // null: nothing clickable
  PanelDraw draw = nullptr;    // null: drawn only into the composed background
  PanelShown shown = nullptr;  // null: always there
};

using WindowLayout = std::array<Panel, kPanelCount>;

// The launcher's layout of the 1100 x 700 window.
const WindowLayout& DefaultWindowLayout();

inline const Panel& PanelOf(const WindowLayout& layout, PanelId id) {
  return layout[static_cast<std::size_t>(id)];
}
// What a repaint of the panel asks for.
platform::Rect RepaintArea(const Panel& panel);
inline platform::Rect RepaintArea(const WindowLayout& layout, PanelId id) {
  return RepaintArea(PanelOf(layout, id));
}
// Every pixel the panel's drawing can touch.
platform::Rect PaintBounds(const Panel& panel);

// The panels in the order their items enter the hit list: on overlaps the
// earlier item wins.
inline constexpr PanelId kHitOrder[] = {
    PanelId::kSidebarTabs, PanelId::kWindowButtons, PanelId::kMainButton, PanelId::kCheckButton,
    PanelId::kServerCard,  PanelId::kDiscordPanel,  PanelId::kNews,       PanelId::kBanner,
    PanelId::kSocialLinks, PanelId::kUpdateStatus,
};

}  // namespace miren
