#include "ui/render/hit_items.h"

#include <gtest/gtest.h>

namespace miren {
namespace {

using platform::Rect;

// The [Links] keys as the settings hold them.
LauncherWindowState StateWithLinks(const std::vector<std::pair<std::string, std::string>>& links) {
  LauncherWindowState state;
  PageLinks& l = state.settings.links;
  const std::pair<const char*, std::string*> fields[] = {
      {"News", &l.news},         {"Event", &l.event},         {"Guide", &l.guide},
      {"Support", &l.support},   {"Instagram", &l.instagram}, {"TikTok", &l.tikTok},
      {"Facebook", &l.facebook}, {"YouTube", &l.youTube},     {"Website", &l.website}};
  for (const auto& [key, value] : links) {
    for (const auto& [name, field] : fields) {
      if (key == name) *field = value;
    }
  }
  return state;
}

std::vector<const HitItem*> ItemsOf(const std::vector<HitItem>& items, HitKind kind) {
  std::vector<const HitItem*> found;
  for (const HitItem& item : items) {
    if (item.kind == kind) found.push_back(&item);
  }
  return found;
}

TEST(BuildHitItemsTest, FixedItemsInTheirOrderAndPlaces) {
  LauncherWindowState state = StateWithLinks({{"Event", "https://miren.example/event"}});
  state.settings.newsPageUrl = "https://miren.example/news";
  state.settings.patchBaseUrl = "http://127.0.0.1/patch";
  const std::vector<HitItem> items = BuildHitItems(state);
  struct Expected {
    Rect rect;
    HitKind kind;
    int index;
    bool enabled;
    const char* link;
  };
  const Expected expected[] = {
      {{0, 112, 84, 186}, HitKind::kSideTab, 0, false, ""},
      {{0, 186, 84, 260}, HitKind::kSideTab, 1, true, "https://miren.example/news"},
      {{0, 260, 84, 334}, HitKind::kSideTab, 2, true, "https://miren.example/event"},
      {{0, 334, 84, 408}, HitKind::kSideTab, 3, false, ""},
      {{0, 408, 84, 482}, HitKind::kSideTab, 4, false, ""},
      {{964, 16, 1000, 52}, HitKind::kOptions, 0, true, ""},
      {{1004, 16, 1040, 52}, HitKind::kMinimize, 0, true, ""},
      {{1044, 16, 1080, 52}, HitKind::kClose, 0, true, ""},
      {{836, 588, 1072, 664}, HitKind::kMainButton, 0, true, ""},
      {{772, 594, 824, 658}, HitKind::kCheckButton, 0, true, ""},
      {{794, 500, 1070, 552}, HitKind::kDiscordCard, 0, false, ""},
      {{1040, 94, 1072, 126}, HitKind::kDiscordClose, 0, true, ""},
      {{732, 506, 1068, 552}, HitKind::kDiscordJoin, 0, false, ""},
      {{716, 82, 1084, 568}, HitKind::kDiscordPanel, 0, true, ""},
      {{108, 334, 528, 524}, HitKind::kBanner, 0, false, ""},
      {{562, 608, 710, 646}, HitKind::kStatusLine, 0, true, ""},
  };
  ASSERT_EQ(items.size(), std::size(expected));
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].rect, expected[i].rect);
    EXPECT_EQ(items[i].kind, expected[i].kind);
    EXPECT_EQ(items[i].index, expected[i].index);
    EXPECT_EQ(items[i].enabled, expected[i].enabled);
    EXPECT_EQ(items[i].link, expected[i].link);
  }
}

TEST(BuildHitItemsTest, SocialIconsEndAtTheWindowButtons) {
  LauncherWindowState state = StateWithLinks({{"Instagram", "https://i.example/m"},
                                              {"TikTok", "https://t.example/m"},
                                              {"Facebook", "mailto:someone"},
                                              {"YouTube", "https://y.example/m"},
                                              {"Website", "https://miren.example"}});
  state.settings.discordInviteUrl = "https://discord.example/m";
  std::vector<HitItem> items = BuildHitItems(state);
  std::vector<const HitItem*> icons;
  for (const HitItem& item : items) {
    if (!item.label.empty()) icons.push_back(&item);
  }
  ASSERT_EQ(icons.size(), 5u);  // the mail link is no web link
  const char* labels[] = {"Discord", "Instagram", "TikTok", "YouTube", "Website"};
  for (size_t k = 0; k < icons.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(icons[k]->label, labels[k]);
    EXPECT_EQ(icons[k]->rect,
              (Rect{746 + 40 * static_cast<int>(k), 18, 778 + 40 * static_cast<int>(k), 50}));
    EXPECT_EQ(icons[k]->kind, HitKind::kLinkRow);
    EXPECT_TRUE(icons[k]->enabled);
  }
  EXPECT_EQ(icons[1]->link, "https://i.example/m");
  EXPECT_EQ(icons.back()->rect.right, 938);

  items = BuildHitItems(LauncherWindowState{});
  for (const HitItem& item : items) EXPECT_TRUE(item.label.empty());
}

TEST(BuildHitItemsTest, NewsRowsComeFromTheFeedOrTheSettings) {
  LauncherWindowState state;
  state.settings.newsPageUrl = "https://miren.example/news";
  for (int i = 0; i < 5; ++i) {
    state.settings.launcherNews.push_back({u"info", u"configured", u"", i == 1 ? "ftp://x" : ""});
  }
  const std::vector<HitItem> configured = BuildHitItems(state);
  std::vector<const HitItem*> rows = ItemsOf(configured, HitKind::kLinkRow);
  ASSERT_EQ(rows.size(), 3u);
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(rows[static_cast<size_t>(n)]->rect, (Rect{118, 574 + 32 * n, 518, 604 + 32 * n}));
    EXPECT_EQ(rows[static_cast<size_t>(n)]->index, n);
  }
  EXPECT_EQ(rows[0]->link, "https://miren.example/news");  // an empty link falls back
  EXPECT_FALSE(rows[1]->enabled);
  state.feedNotices.push_back({u"event", u"from the feed", u"", "https://miren.example/f"});
  std::vector<HitItem> items = BuildHitItems(state);
  rows = ItemsOf(items, HitKind::kLinkRow);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->link, "https://miren.example/f");
}

TEST(BuildHitItemsTest, BannerControlsOnlyWithTwoSlidesOrMore) {
  LauncherWindowState state;
  state.theme.gallery.resize(1);
  std::vector<HitItem> items = BuildHitItems(state);
  EXPECT_TRUE(ItemsOf(items, HitKind::kBannerLeft).empty());
  EXPECT_TRUE(ItemsOf(items, HitKind::kBannerRight).empty());
  EXPECT_TRUE(ItemsOf(items, HitKind::kBannerDot).empty());
  ASSERT_EQ(ItemsOf(items, HitKind::kBanner).size(), 1u);
  EXPECT_TRUE(ItemsOf(items, HitKind::kBanner)[0]->enabled);

  state.theme.gallery.resize(3);
  items = BuildHitItems(state);
  EXPECT_EQ(ItemsOf(items, HitKind::kBannerLeft)[0]->rect, (Rect{116, 404, 146, 434}));
  EXPECT_EQ(ItemsOf(items, HitKind::kBannerRight)[0]->rect, (Rect{490, 404, 520, 434}));
  const std::vector<const HitItem*> dots = ItemsOf(items, HitKind::kBannerDot);
  ASSERT_EQ(dots.size(), 3u);
  EXPECT_EQ(dots[0]->rect, (Rect{470, 498, 484, 514}));
  EXPECT_EQ(dots[2]->rect, (Rect{498, 498, 512, 514}));
  EXPECT_EQ(dots[2]->index, 2);
  // The arrows and dots come before the banner, so they win where they overlap it.
  state.hitItems = items;
  EXPECT_EQ(HitTest(state, {130, 420}), FindHitItem(state, HitKind::kBannerLeft));

  // Without slides the banner follows the event link.
  LauncherWindowState noSlides;
  EXPECT_FALSE(ItemsOf(BuildHitItems(noSlides), HitKind::kBanner)[0]->enabled);
  noSlides.settings.eventLink = "https://miren.example/event";
  EXPECT_TRUE(ItemsOf(BuildHitItems(noSlides), HitKind::kBanner)[0]->enabled);
}

TEST(HitTestTest, TheEnabledRule) {
  LauncherWindowState state;
  state.settings.patchBaseUrl = "https://patch.example";
  state.settings.discordInviteUrl = "https://discord.example/m";
  state.gamePresent = true;
  state.hitItems = BuildHitItems(state);
  const int main = FindHitItem(state, HitKind::kMainButton);
  const int check = FindHitItem(state, HitKind::kCheckButton);
  struct Case {
    PatchPhase phase;
    bool mainActive, checkActive;
  };
  using P = PatchPhase;
  const Case cases[] = {
      {P::kNone, true, true},       {P::kChecking, false, false},
      {P::kOffline, true, true},    {P::kUpdateAvailable, true, true},
      {P::kUpdating, false, false}, {P::kFailed, true, true},
      {P::kReady, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.phase));
    state.phase = c.phase;
    EXPECT_EQ(HitTest(state, {954, 626}) == main, c.mainActive);
    EXPECT_EQ(HitTest(state, {798, 626}) == check, c.checkActive);
  }
  // Edges: left and top inclusive, right and bottom exclusive.
  state.phase = P::kReady;
  EXPECT_EQ(HitTest(state, {836, 588}), main);
  EXPECT_EQ(HitTest(state, {1072, 626}), -1);
  EXPECT_EQ(HitTest(state, {954, 664}), -1);
  // While the panel is open only its items respond; its body swallows the rest.
  state.discordPanelOpen = true;
  EXPECT_EQ(HitTest(state, {954, 626}), -1);  // outside the body
  EXPECT_EQ(HitTest(state, {900, 530}), FindHitItem(state, HitKind::kDiscordJoin));
  EXPECT_EQ(HitTest(state, {900, 300}), FindHitItem(state, HitKind::kDiscordPanel));
  EXPECT_EQ(HitTest(state, {1022, 34}), -1);
  state.discordPanelOpen = false;
  EXPECT_EQ(HitTest(state, {900, 530}), FindHitItem(state, HitKind::kDiscordCard));
  EXPECT_EQ(HitItemAt(state, -1), nullptr);
  EXPECT_EQ(HitItemAt(state, static_cast<int>(state.hitItems.size())), nullptr);
}

}  // namespace
}  // namespace miren
