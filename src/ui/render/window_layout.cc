#include "ui/render/window_layout.h"

#include "ui/render/hit_items.h"
#include "ui/render/window_panels.h"
#include "ui/render/window_state.h"

namespace miren {

namespace {

using platform::Rect;

constexpr PaintMargin Around(int by) { return {by, by, by, by}; }

// The update bar's three parts sit at fixed places inside its frame.
constexpr Rect kUpdateBar{544, 576, 1084, 676};
constexpr Rect Inside(const Rect& r, int left, int top, int right, int bottom) {
  return {r.left + left, r.top + top, r.left + right, r.top + bottom};
}

// The open panel dims the whole window around it.
constexpr PaintMargin kWholeWindowMargin{kWindowWidth, kWindowHeight, kWindowWidth, kWindowHeight};

bool ClubWarShown(const LauncherWindowState& state) { return !state.clubWar.url.empty(); }
bool DiscordPanelShown(const LauncherWindowState& state) { return state.discordPanelOpen; }
bool SocialLinksShown(const LauncherWindowState& state) {
  for (const HitItem& item : state.hitItems) {
    if (item.kind == HitKind::kLinkRow && !item.label.empty()) return true;
  }
  return false;
}

// Columns: id, rectangle, repaint growth, paint margin, items, drawing, shown.
// clang-format off
constexpr WindowLayout kLayout = {{
    {PanelId::kSidebarTabs,   {0, 112, 84, 482},    0, {},           AddSideTabItems,      DrawSidebarTabs},
    {PanelId::kWindowButtons, {952, 16, 1080, 52},  0, Around(1),    AddWindowButtonItems, DrawWindowButtons},
    {PanelId::kServerCard,    {780, 404, 1084, 564}, 0, {},          AddServerCardItems,   DrawServerCard},
    {PanelId::kNews,          {108, 536, 528, 676}, 0, {},           AddNewsItems,         DrawNewsRows},
    {PanelId::kBanner,        {108, 334, 528, 524}, 0, Around(2),    AddBannerItems,       DrawBanner},
    // The glass card's shadow reaches 6 pixels out and 3 further down.
    {PanelId::kClubWar,       {108, 238, 528, 322}, 0, {8, 8, 8, 10}, nullptr,             DrawClubWarCard, ClubWarShown},
    {PanelId::kUpdateBar,     kUpdateBar,           0, {},           nullptr,              nullptr},
    // The track's glow reaches past the texts' box.
    {PanelId::kUpdateStatus,  Inside(kUpdateBar, 18, 12, 214, 78),  0, {6, 4, 4, 6}, AddUpdateStatusItems, DrawUpdateStatus},
    {PanelId::kCheckButton,   Inside(kUpdateBar, 228, 18, 280, 82), 0, {2, 2, 2, 3}, AddCheckButtonItems,  DrawCheckButton},
    // The halo grows the button by 12; its animation repaints 16 around it.
    {PanelId::kMainButton,    Inside(kUpdateBar, 292, 12, 528, 88), 16, Around(14),  AddMainButtonItems,   DrawMainButton},
    // Room for six icons, right-aligned; the hovered one's name goes below.
    {PanelId::kSocialLinks,   {706, 18, 938, 50},   0, {45, 1, 45, 21}, AddSocialLinkItems, DrawSocialLinks,  SocialLinksShown},
    {PanelId::kDiscordPanel,  {716, 82, 1084, 568}, 0, kWholeWindowMargin, AddDiscordPanelItems, DrawDiscordPanel, DiscordPanelShown},
}};
// clang-format on

constexpr bool InTableOrder() {
  for (std::size_t i = 0; i < kPanelCount; ++i) {
    if (static_cast<std::size_t>(kLayout[i].id) != i) return false;
  }
  return true;
}
static_assert(InTableOrder(), "each panel sits at the index of its id");

}  // namespace

const WindowLayout& DefaultWindowLayout() { return kLayout; }

Rect RepaintArea(const Panel& panel) { return panel.rect.Inflated(panel.repaintGrowth); }

Rect PaintBounds(const Panel& panel) {
  const PaintMargin& m = panel.paintMargin;
  return platform::Intersection(Rect{panel.rect.left - m.left, panel.rect.top - m.top,
                                     panel.rect.right + m.right, panel.rect.bottom + m.bottom},
                                Rect{0, 0, kWindowWidth, kWindowHeight});
}

}  // namespace miren
