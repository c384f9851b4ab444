#include "ui/render/hit_items.h"

#include <algorithm>
#include <string>

#include "common/text.h"
#include "common/url_policy.h"
#include "ui/render/window_rules.h"

namespace miren {
namespace {

using platform::Rect;

HitItem Item(Rect rect, HitKind kind, bool enabled, std::string link = {}, int index = 0) {
  HitItem item;
  item.rect = rect;
  item.kind = kind;
  item.index = index;
  item.link = std::move(link);
  item.enabled = enabled;
  return item;
}

bool IsDiscordPanelKind(HitKind kind) {
  return kind == HitKind::kDiscordJoin || kind == HitKind::kDiscordClose ||
         kind == HitKind::kDiscordPanel;
}

}  // namespace

Rect DiscordCardRect(const Rect& serverCard) {
  return {serverCard.left + 14, serverCard.top + 96, serverCard.right - 14, serverCard.top + 148};
}

Rect StatusLineRect(const Rect& updateStatus) {
  return {updateStatus.left, updateStatus.top + 20, updateStatus.left + 148, updateStatus.top + 58};
}

void AddSideTabItems(const LauncherWindowState& state, const Rect& panel,
                     std::vector<HitItem>* items) {
  const PageLinks& links = state.settings.links;
  // Home is where the player already is: it has no link.
  const std::string* tabLinks[] = {nullptr, &links.news, &links.event, &links.guide,
                                   &links.support};
  constexpr int kTabHeight = 74;
  for (int i = 0; i < 5; ++i) {
    const Rect rect{panel.left, panel.top + kTabHeight * i, panel.right,
                    panel.top + kTabHeight * (i + 1)};
    if (tabLinks[i] == nullptr) {
      items->push_back(Item(rect, HitKind::kSideTab, false, {}, i));
      continue;
    }
    std::string link = *tabLinks[i];
    if (i == 1 && link.empty()) link = state.settings.newsPageUrl;
    const bool enabled = IsWebUrl(link);
    items->push_back(Item(rect, HitKind::kSideTab, enabled, std::move(link), i));
  }
}

void AddWindowButtonItems(const LauncherWindowState&, const Rect& panel,
                          std::vector<HitItem>* items) {
  // Three 36-pixel buttons, 4 apart, after the separator at the left edge.
  const HitKind kinds[] = {HitKind::kOptions, HitKind::kMinimize, HitKind::kClose};
  for (int i = 0; i < 3; ++i) {
    const int left = panel.left + 12 + 40 * i;
    items->push_back(Item({left, panel.top, left + 36, panel.bottom}, kinds[i], true));
  }
}

void AddMainButtonItems(const LauncherWindowState&, const Rect& panel,
                        std::vector<HitItem>* items) {
  items->push_back(Item(panel, HitKind::kMainButton, true));
}

void AddCheckButtonItems(const LauncherWindowState& state, const Rect& panel,
                         std::vector<HitItem>* items) {
  items->push_back(Item(panel, HitKind::kCheckButton, IsWebUrl(state.settings.patchBaseUrl)));
}

void AddServerCardItems(const LauncherWindowState& state, const Rect& panel,
                        std::vector<HitItem>* items) {
  const LauncherSettings& settings = state.settings;
  items->push_back(Item(DiscordCardRect(panel), HitKind::kDiscordCard,
                        IsWebUrl(settings.discordInviteUrl) || !settings.discordServerId.empty(),
                        settings.discordInviteUrl));
}

void AddDiscordPanelItems(const LauncherWindowState& state, const Rect& panel,
                          std::vector<HitItem>* items) {
  const LauncherSettings& settings = state.settings;
  items->push_back(Item({panel.right - 44, panel.top + 12, panel.right - 12, panel.top + 44},
                        HitKind::kDiscordClose, true));
  items->push_back(Item({panel.left + 16, panel.bottom - 62, panel.right - 16, panel.bottom - 16},
                        HitKind::kDiscordJoin, IsWebUrl(settings.discordInviteUrl),
                        settings.discordInviteUrl));
  items->push_back(Item(panel, HitKind::kDiscordPanel, true));
}

void AddNewsItems(const LauncherWindowState& state, const Rect& panel,
                  std::vector<HitItem>* items) {
  const std::vector<NoticeItem>& source =
      state.feedNotices.empty() ? state.settings.launcherNews : state.feedNotices;
  const int rows = static_cast<int>(std::min<std::size_t>(3, source.size()));
  // Rows 30 high, 32 apart, below the heading, inset by 10 on the sides.
  for (int n = 0; n < rows; ++n) {
    std::string link = source[static_cast<std::size_t>(n)].link;
    if (link.empty()) link = state.settings.newsPageUrl;
    const bool enabled = IsWebUrl(link);
    const int top = panel.top + 38 + 32 * n;
    items->push_back(Item({panel.left + 10, top, panel.right - 10, top + 30}, HitKind::kLinkRow,
                          enabled, std::move(link), n));
  }
}

void AddBannerItems(const LauncherWindowState& state, const Rect& panel,
                    std::vector<HitItem>* items) {
  const int slides = static_cast<int>(state.theme.gallery.size());
  if (slides >= 2) {
    const int middle = (panel.top + panel.bottom) / 2;
    items->push_back(Item({panel.left + 8, middle - 25, panel.left + 38, middle + 5},
                          HitKind::kBannerLeft, true));
    items->push_back(Item({panel.right - 38, middle - 25, panel.right - 8, middle + 5},
                          HitKind::kBannerRight, true));
    for (int i = 0; i < slides; ++i) {
      const int x = panel.right + (i - slides) * 14 - 16;
      items->push_back(Item({x, panel.bottom - 26, x + 14, panel.bottom - 10}, HitKind::kBannerDot,
                            true, {}, i));
    }
  }
  items->push_back(Item(panel, HitKind::kBanner,
                        !state.theme.gallery.empty() || IsWebUrl(state.settings.eventLink)));
}

void AddSocialLinkItems(const LauncherWindowState& state, const Rect& panel,
                        std::vector<HitItem>* items) {
  const PageLinks& links = state.settings.links;
  const std::pair<const char*, const std::string*> kIcons[] = {
      {"Discord", &state.settings.discordInviteUrl},
      {"Instagram", &links.instagram},
      {"TikTok", &links.tikTok},
      {"Facebook", &links.facebook},
      {"YouTube", &links.youTube},
      {"Website", &links.website}};
  std::vector<std::pair<std::string, std::string>> icons;  // label, link
  for (const auto& [label, link] : kIcons) {
    if (IsWebUrl(*link)) icons.emplace_back(label, *link);
  }
  // 32-pixel icons 40 apart, the last one ending at the panel's right edge.
  const int count = static_cast<int>(icons.size());
  for (int k = 0; k < count; ++k) {
    const int x = panel.right + 8 - 40 * count + 40 * k;
    HitItem item = Item({x, panel.top, x + 32, panel.bottom}, HitKind::kLinkRow, true,
                        std::move(icons[static_cast<std::size_t>(k)].second));
    item.label = icons[static_cast<std::size_t>(k)].first;
    items->push_back(std::move(item));
  }
}

void AddUpdateStatusItems(const LauncherWindowState&, const Rect& panel,
                          std::vector<HitItem>* items) {
  items->push_back(Item(StatusLineRect(panel), HitKind::kStatusLine, true));
}

std::vector<HitItem> BuildHitItems(const LauncherWindowState& state) {
  std::vector<HitItem> items;
  for (PanelId id : kHitOrder) {
    const Panel& panel = PanelOf(state.layout, id);
    if (panel.items != nullptr) panel.items(state, panel.rect, &items);
  }
  return items;
}

bool IsHitItemActive(const LauncherWindowState& state, const HitItem& item) {
  if (!item.enabled) return false;
  if (IsDiscordPanelKind(item.kind) != state.discordPanelOpen) return false;
  if (item.kind == HitKind::kMainButton) {
    return state.phase == PatchPhase::kUpdateAvailable || state.phase == PatchPhase::kFailed ||
           CanLaunchGame(state);
  }
  if (item.kind == HitKind::kCheckButton) {
    return state.phase != PatchPhase::kChecking && state.phase != PatchPhase::kUpdating;
  }
  // Only a failure has details to show.
  if (item.kind == HitKind::kStatusLine) return state.phase == PatchPhase::kFailed;
  return true;
}

int HitTest(const LauncherWindowState& state, platform::Point point) {
  for (std::size_t i = 0; i < state.hitItems.size(); ++i) {
    const HitItem& item = state.hitItems[i];
    if (item.rect.Contains(point) && IsHitItemActive(state, item)) return static_cast<int>(i);
  }
  return -1;
}

bool IsInDragStrip(const LauncherWindowState& state, platform::Point point) {
  if (state.discordPanelOpen || HitTest(state, point) >= 0) return false;
  return point.y < kDragStripHeight || point.x < kDragStripWidth;
}

int FindHitItem(const LauncherWindowState& state, HitKind kind) {
  for (std::size_t i = 0; i < state.hitItems.size(); ++i) {
    if (state.hitItems[i].kind == kind) return static_cast<int>(i);
  }
  return -1;
}

int FindHitItem(const LauncherWindowState& state, HitKind kind, int index) {
  for (std::size_t i = 0; i < state.hitItems.size(); ++i) {
    if (state.hitItems[i].kind == kind && state.hitItems[i].index == index) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

const HitItem* HitItemAt(const LauncherWindowState& state, int index) {
  if (index < 0 || index >= static_cast<int>(state.hitItems.size())) return nullptr;
  return &state.hitItems[static_cast<std::size_t>(index)];
}

}  // namespace miren
