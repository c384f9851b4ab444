// The panel table is the one place the window's layout is written: moving a
// panel there moves its clickable items, its repaint and its picture, and a
// partial repaint anywhere matches a whole paint.
#include "ui/render/window_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ui/render/hit_items.h"
#include "ui/render/paint_window.h"
#include "ui/render/pixel_checks.h"
#include "ui/render/window_fixtures.h"

namespace miren {
namespace {

using platform::Bitmap;
using platform::PixelFormat;
using platform::Point;
using platform::Rect;
using testing::Near;

Rect Moved(const Rect& r, int dx, int dy) {
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

std::vector<HitItem> ItemsOfPanel(const LauncherWindowState& state, PanelId id) {
  std::vector<HitItem> items;
  const Panel& panel = PanelOf(state.layout, id);
  if (panel.items != nullptr) panel.items(state, panel.rect, &items);
  return items;
}

const char* NameOf(PanelId id) {
  static const char* const kNames[] = {"sidebar tabs", "window buttons", "server card",
                                       "news",         "banner",         "club war",
                                       "update bar",   "update status",  "Check",
                                       "main button",  "social links",   "Discord panel"};
  return kNames[static_cast<std::size_t>(id)];
}

TEST(WindowLayoutTest, MovingAPanelMovesEveryItemOfItAndNoOther) {
  auto original = testing::FullState(nullptr);
  for (std::size_t i = 0; i < kPanelCount; ++i) {
    const PanelId id = static_cast<PanelId>(i);
    SCOPED_TRACE(NameOf(id));
    LauncherWindowState moved = *original;
    moved.layout[i].rect = Moved(moved.layout[i].rect, 7, -5);
    for (std::size_t j = 0; j < kPanelCount; ++j) {
      const PanelId other = static_cast<PanelId>(j);
      const std::vector<HitItem> before = ItemsOfPanel(*original, other);
      const std::vector<HitItem> after = ItemsOfPanel(moved, other);
      ASSERT_EQ(before.size(), after.size());
      for (std::size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(after[k].rect, j == i ? Moved(before[k].rect, 7, -5) : before[k].rect)
            << NameOf(other) << " item " << k;
      }
    }
    EXPECT_EQ(RepaintArea(moved.layout, id), Moved(RepaintArea(original->layout, id), 7, -5));
    // The whole list is the panels' items in the hit order.
    std::vector<HitItem> concatenated;
    for (PanelId in : kHitOrder) {
      for (HitItem& item : ItemsOfPanel(moved, in)) concatenated.push_back(std::move(item));
    }
    const std::vector<HitItem> built = BuildHitItems(moved);
    ASSERT_EQ(built.size(), concatenated.size());
    for (std::size_t k = 0; k < built.size(); ++k) EXPECT_EQ(built[k].rect, concatenated[k].rect);
  }
}

TEST(WindowLayoutTest, AMovedPanelIsHitAndDrawnWhereTheTableSays) {
  struct Case {
    PanelId id;
    HitKind kind;
    int dx, dy;
    int inset;  // past rounded corners, outlines and the halo
  } cases[] = {
      {PanelId::kBanner, HitKind::kBanner, 436, 0, 12},
      {PanelId::kMainButton, HitKind::kMainButton, -300, 0, 16},
      {PanelId::kDiscordPanel, HitKind::kDiscordPanel, -600, 30, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NameOf(c.id));
    auto original = testing::FullState(nullptr);
    original->discordPanelOpen = c.id == PanelId::kDiscordPanel;
    original->settings.eventLink = "https://example.org/event";  // the banner takes clicks
    original->hitItems = BuildHitItems(*original);
    LauncherWindowState moved = *original;
    Panel& panel = moved.layout[static_cast<std::size_t>(c.id)];
    const Rect from = panel.rect;
    panel.rect = Moved(from, c.dx, c.dy);
    moved.hitItems = BuildHitItems(moved);
    BuildBackgroundCache(&moved);

    const Point middle{(panel.rect.left + panel.rect.right) / 2,
                       (panel.rect.top + panel.rect.bottom) / 2};
    const HitItem* hit = HitItemAt(moved, HitTest(moved, middle));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->kind, c.kind);
    const HitItem* old = HitItemAt(
        moved, HitTest(moved, {(from.left + from.right) / 2, (from.top + from.bottom) / 2}));
    EXPECT_TRUE(old == nullptr || old->kind != c.kind) << "still hit where it was";

    const Bitmap before = PaintWindow(*original, 600);
    const Bitmap after = PaintWindow(moved, 600);
    int differing = 0;
    for (int y = from.top + c.inset; y < from.bottom - c.inset; ++y) {
      for (int x = from.left + c.inset; x < from.right - c.inset; ++x) {
        if (!Near(after.GetPixel(x + c.dx, y + c.dy), before.GetPixel(x, y), 2)) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << "pixels of the panel not carried along";
  }
}

// Fills the frame with a colour no paint makes, so anything left unpainted shows.
Bitmap StaleFrame() {
  Bitmap frame(kWindowWidth, kWindowHeight, PixelFormat::kPremultipliedArgb);
  std::fill(frame.data(), frame.data() + kWindowWidth * kWindowHeight, 0xFFFF00FFu);
  return frame;
}

TEST(PaintWindowAreaTest, RepaintsAcrossPanelCornersAndEdgesMatchAWholePaint) {
  auto s = testing::FullState(nullptr);
  // Hovered, the banner has its wide outline; the main button glows.
  s->hovered = FindHitItem(*s, HitKind::kBanner);
  const struct {
    const char* name;
    Rect area;
  } cases[] = {
      {"club war and banner, left", {96, 314, 120, 342}},
      {"club war and banner, right", {516, 314, 540, 342}},
      {"banner and news, left", {98, 516, 120, 546}},
      {"banner and news, right", {516, 516, 538, 546}},
      {"update status and Check", {752, 586, 778, 604}},
      {"Check and main button", {818, 650, 842, 670}},
      {"server card and main button", {1060, 556, 1090, 592}},
      {"window buttons and social links", {930, 12, 962, 58}},
      {"just left of the banner", {105, 420, 108, 430}},
      {"just below the club war card", {300, 322, 310, 332}},
      {"the main button's halo alone", {826, 620, 836, 630}},
  };
  const Bitmap whole = PaintWindow(*s, 600);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap frame = StaleFrame();
    const Rect painted = PaintWindowArea(*s, 600, &frame, c.area);
    ASSERT_EQ(platform::Union(painted, c.area), painted) << "at least the area asked for";
    int differing = 0;
    int touchedOutside = 0;
    for (int y = 0; y < kWindowHeight; ++y) {
      for (int x = 0; x < kWindowWidth; ++x) {
        const Argb p = frame.GetPixel(x, y);
        if (!painted.Contains({x, y})) {
          touchedOutside += p != 0xFFFF00FFu;
        } else if (p != whole.GetPixel(x, y)) {
          ++differing;
        }
      }
    }
    EXPECT_EQ(differing, 0) << "pixels unlike a whole paint";
    EXPECT_EQ(touchedOutside, 0) << "pixels touched outside the painted area";
  }
}

}  // namespace
}  // namespace miren
