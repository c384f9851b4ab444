// The clickable rectangles of the main window: built in one ordered list,
// whose order decides overlaps, and tested against a point.
#pragma once

#include <vector>

#include "platform/geometry.h"
#include "ui/render/window_layout.h"
#include "ui/render/window_state.h"

namespace miren {

// Drag strip: a press that hits no item moves the window from here.
inline constexpr int kDragStripHeight = 70;
inline constexpr int kDragStripWidth = 84;

// The whole list for the current settings, feed notices and gallery: the
// items of every panel of the state's layout, in the hit order.
std::vector<HitItem> BuildHitItems(const LauncherWindowState& state);

// Each panel's items, placed inside its rectangle `panel`.
void AddSideTabItems(const LauncherWindowState& state, const platform::Rect& panel,
                     std::vector<HitItem>* items);
void AddWindowButtonItems(const LauncherWindowState& state, const platform::Rect& panel,
                          std::vector<HitItem>* items);
void AddServerCardItems(const LauncherWindowState& state, const platform::Rect& panel,
                        std::vector<HitItem>* items);
void AddNewsItems(const LauncherWindowState& state, const platform::Rect& panel,
                  std::vector<HitItem>* items);
void AddBannerItems(const LauncherWindowState& state, const platform::Rect& panel,
                    std::vector<HitItem>* items);
void AddUpdateStatusItems(const LauncherWindowState& state, const platform::Rect& panel,
                          std::vector<HitItem>* items);
void AddCheckButtonItems(const LauncherWindowState& state, const platform::Rect& panel,
                         std::vector<HitItem>* items);
void AddMainButtonItems(const LauncherWindowState& state, const platform::Rect& panel,
                        std::vector<HitItem>* items);
void AddSocialLinkItems(const LauncherWindowState& state, const platform::Rect& panel,
                        std::vector<HitItem>* items);
void AddDiscordPanelItems(const LauncherWindowState& state, const platform::Rect& panel,
                          std::vector<HitItem>* items);

// The community button inside the server card: its hit item and its drawing.
platform::Rect DiscordCardRect(const platform::Rect& serverCard);
// The status box of the update bar's texts: its hit item and its drawing.
platform::Rect StatusLineRect(const platform::Rect& updateStatus);

// The enabled rule: the item's flag is set, it belongs to the Discord panel
// exactly while the panel is open, the main button only in phases 3 and 5 or
// when the game can be launched, the Check button not in phases 1 and 4.
bool IsHitItemActive(const LauncherWindowState& state, const HitItem& item);

// Index of the first active item holding the point, or -1.
int HitTest(const LauncherWindowState& state, platform::Point point);

// Whether a press at the point moves the window: it hits no item, the
// Discord panel is closed and the point lies in the drag strip.
bool IsInDragStrip(const LauncherWindowState& state, platform::Point point);

// Index of the first item of the kind (and index), or -1.
int FindHitItem(const LauncherWindowState& state, HitKind kind);
int FindHitItem(const LauncherWindowState& state, HitKind kind, int index);

// The item at `index` of the list, or null for -1 and anything out of range.
const HitItem* HitItemAt(const LauncherWindowState& state, int index);

}  // namespace miren
