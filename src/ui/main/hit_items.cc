#include "ui/main/hit_items.h"

#include <algorithm>
#include <string>

#include "common/text.h"
#include "common/url_policy.h"
#include "ui/main/window_rules.h"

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

void AddSideTabs(const LauncherWindowState& state, std::vector<HitItem>* items) {
  static constexpr const char* kTabKeys[] = {nullptr, "News", "Event", "Guide", "Support"};
  for (int i = 0; i < 5; ++i) {
    const Rect rect{0, 112 + 74 * i, 84, 186 + 74 * i};
    if (kTabKeys[i] == nullptr) {  // Home is where the player already is
      items->push_back(Item(rect, HitKind::kSideTab, false, {}, i));
      continue;
    }
    std::string link = state.launcherIni.GetString("Links", kTabKeys[i], "");
    if (i == 1 && link.empty()) link = state.settings.newsPageUrl;
    const bool enabled = IsWebUrl(link);
    items->push_back(Item(rect, HitKind::kSideTab, enabled, std::move(link), i));
  }
}

void AddNewsRows(const LauncherWindowState& state, std::vector<HitItem>* items) {
  const std::vector<NoticeItem>& source =
      state.feedNotices.empty() ? state.settings.launcherNews : state.feedNotices;
  const int rows = static_cast<int>(std::min<std::size_t>(3, source.size()));
  for (int n = 0; n < rows; ++n) {
    std::string link = source[static_cast<std::size_t>(n)].link;
    if (link.empty()) link = state.settings.newsPageUrl;
    const bool enabled = IsWebUrl(link);
    items->push_back(Item({118, 574 + 32 * n, 518, 604 + 32 * n}, HitKind::kLinkRow, enabled,
                          std::move(link), n));
  }
}

void AddBannerControls(const LauncherWindowState& state, std::vector<HitItem>* items) {
  const int slides = static_cast<int>(state.theme.gallery.size());
  if (slides < 2) return;
  const int middle = (kBannerRect.top + kBannerRect.bottom) / 2;
  items->push_back(Item({116, middle - 25, 146, middle + 5}, HitKind::kBannerLeft, true));
  items->push_back(Item({490, middle - 25, 520, middle + 5}, HitKind::kBannerRight, true));
  for (int i = 0; i < slides; ++i) {
    const int x = 528 + (i - slides) * 14 - 16;
    items->push_back(Item({x, 498, x + 14, 514}, HitKind::kBannerDot, true, {}, i));
  }
}

void AddSocialIcons(const LauncherWindowState& state, std::vector<HitItem>* items) {
  static constexpr const char* kLabels[] = {"Discord",  "Instagram", "TikTok",
                                            "Facebook", "YouTube",   "Website"};
  std::vector<std::pair<std::string, std::string>> icons;  // label, link
  for (const char* label : kLabels) {
    std::string link = std::string(label) == "Discord"
                           ? state.settings.discordInviteUrl
                           : state.launcherIni.GetString("Links", label, "");
    link = std::string(TrimSpace(link));
    if (IsWebUrl(link)) icons.emplace_back(label, std::move(link));
  }
  const int count = static_cast<int>(icons.size());
  for (int k = 0; k < count; ++k) {
    const int x = 946 - 40 * count + 40 * k;
    HitItem item = Item({x, 18, x + 32, 50}, HitKind::kLinkRow, true,
                        std::move(icons[static_cast<std::size_t>(k)].second));
    item.label = icons[static_cast<std::size_t>(k)].first;
    items->push_back(std::move(item));
  }
}

bool IsDiscordPanelKind(HitKind kind) {
  return kind == HitKind::kDiscordJoin || kind == HitKind::kDiscordClose ||
         kind == HitKind::kDiscordPanel;
}

}  // namespace

std::vector<HitItem> BuildHitItems(const LauncherWindowState& state) {
  std::vector<HitItem> items;
  const LauncherSettings& settings = state.settings;
  AddSideTabs(state, &items);
  items.push_back(Item({964, 16, 1000, 52}, HitKind::kOptions, true));
  items.push_back(Item({1004, 16, 1040, 52}, HitKind::kMinimize, true));
  items.push_back(Item({1044, 16, 1080, 52}, HitKind::kClose, true));
  items.push_back(Item(kMainButtonRect, HitKind::kMainButton, true));
  items.push_back(
      Item({772, 594, 824, 658}, HitKind::kCheckButton, IsWebUrl(settings.patchBaseUrl)));
  const bool inviteIsWeb = IsWebUrl(settings.discordInviteUrl);
  items.push_back(Item({794, 500, 1070, 552}, HitKind::kDiscordCard,
                       inviteIsWeb || !settings.discordServerId.empty(),
                       settings.discordInviteUrl));
  items.push_back(Item({1040, 94, 1072, 126}, HitKind::kDiscordClose, true));
  items.push_back(
      Item({732, 506, 1068, 552}, HitKind::kDiscordJoin, inviteIsWeb, settings.discordInviteUrl));
  items.push_back(Item({716, 82, 1084, 568}, HitKind::kDiscordPanel, true));
  AddNewsRows(state, &items);
  AddBannerControls(state, &items);
  items.push_back(Item(kBannerRect, HitKind::kBanner,
                       !state.theme.gallery.empty() || IsWebUrl(settings.eventLink)));
  AddSocialIcons(state, &items);
  items.push_back(Item(kStatusLineRect, HitKind::kStatusLine, true));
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
