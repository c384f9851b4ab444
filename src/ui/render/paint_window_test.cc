#include "ui/render/paint_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ui/render/hit_items.h"
#include "ui/render/pixel_checks.h"
#include "ui/render/toolkit.h"
#include "ui/render/update_bar_text.h"
#include "ui/render/window_fixtures.h"

namespace miren {
namespace {

using platform::AlphaOf;
using platform::BlueOf;
using platform::GreenOf;
using platform::PixelFormat;
using platform::Rect;
using platform::RedOf;
using platform::WithAlpha;
using testing::Lerp;
using testing::Near;
using testing::Over;

constexpr Argb kAccent = 0xFF20C040;

// A window with a patch server and nothing else, in the given phase, with
// a green accent so tints are easy to tell from the dark background.
std::unique_ptr<LauncherWindowState> PatchingState(PatchPhase phase, bool gamePresent) {
  auto s = std::make_unique<LauncherWindowState>();
  s->theme.accentColor = kAccent;
  s->settings.patchBaseUrl = "https://patch.example.org/";
  s->phase = phase;
  s->gamePresent = gamePresent;
  s->clientVersionText = "1.0.0";
  s->hitItems = BuildHitItems(*s);
  BuildBackgroundCache(s.get());
  return s;
}

Argb Background(const LauncherWindowState& s, int x, int y) {
  return s.composedBackground.GetPixel(x, y);
}

TEST(PaintWindowTest, MainButtonLookByPhaseWithoutTheGame) {
  // (846, 640) lies in the button's body, left of its glyph and below the gloss.
  const double t = (640.5 - 587) / 78;
  const Argb enabled = Lerp(BlendColor(kAccent, 255, 255, 255, 0.12f, 0xFF),
                            BlendColor(kAccent, 10, 11, 20, 0.35f, 0xFF), t);
  const Argb disabled = Lerp(0xFF505260, 0xFF3C3E4C, t);
  struct Case {
    PatchPhase phase;
    bool active;
  } cases[] = {{PatchPhase::kUpdateAvailable, true},
               {PatchPhase::kFailed, true},
               {PatchPhase::kReady, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.phase));
    auto s = PatchingState(c.phase, false);
    const Bitmap frame = PaintWindow(*s, 600);
    EXPECT_TRUE(Near(frame.GetPixel(846, 640), c.active ? enabled : disabled));
    // The halo shows 8 pixels out from an active button only.
    if (c.active) {
      EXPECT_GT(GreenOf(frame.GetPixel(828, 626)), GreenOf(Background(*s, 828, 626)) + 6);
    } else {
      EXPECT_EQ(frame.GetPixel(828, 626), Background(*s, 828, 626));
    }
  }
}

// At a drawing scale of 1.5 the same layout fills a 1650 x 1050 frame: the
// backgrounds are made at that size and every panel lands at 1.5 times its
// place, the main button's body at (846, 640) included.
TEST(PaintWindowTest, AtOneAndAHalfTheLayoutFillsTheScaledFrame) {
  auto s = PatchingState(PatchPhase::kUpdateAvailable, false);
  s->drawingScale = 1.5f;
  BuildBackgroundCache(s.get());
  ASSERT_EQ(s->composedBackground.width(), 1650);
  ASSERT_EQ(s->composedBackground.height(), 1050);
  ASSERT_EQ(s->blurredBackground.width(), 1650);
  Bitmap frame(1650, 1050, PixelFormat::kPremultipliedArgb);
  EXPECT_EQ(PaintWindowArea(*s, 600, &frame, kWholeWindow), kWholeWindow);
  const double t = (640.5 - 587) / 78;
  const Argb body = Lerp(BlendColor(kAccent, 255, 255, 255, 0.12f, 0xFF),
                         BlendColor(kAccent, 10, 11, 20, 0.35f, 0xFF), t);
  EXPECT_TRUE(Near(frame.GetPixel(1269, 960), body));
  // Where the button would lie unscaled there is only the background.
  EXPECT_EQ(frame.GetPixel(846, 640), s->composedBackground.GetPixel(846, 640));
  // A repaint of a small layout area leaves the rest of the frame as it was.
  Bitmap before = frame;
  PaintWindowArea(*s, 600, &frame, Rect{836, 588, 1072, 664});
  EXPECT_EQ(frame.GetPixel(100, 100), before.GetPixel(100, 100));
  EXPECT_TRUE(Near(frame.GetPixel(1269, 960), body));
}

TEST(PaintWindowTest, HaloPulsesWithATwoPointFourSecondPeriod) {
  auto s = PatchingState(PatchPhase::kReady, true);
  auto glowAt = [&](std::uint64_t tick) {
    return GreenOf(PaintWindow(*s, tick).GetPixel(828, 626));
  };
  // Brightest a quarter period in, faintest three quarters in, and the same
  // one period later.
  EXPECT_GT(glowAt(600), glowAt(1800) + 4);
  EXPECT_EQ(glowAt(600), glowAt(3000));
  EXPECT_GT(glowAt(0), glowAt(1800));
  EXPECT_LT(glowAt(0), glowAt(600));
}

TEST(PaintWindowTest, ProgressTrackEmptyFullAndTheSixPixelMinimum) {
  const Argb light = BlendColor(kAccent, 255, 255, 255, 0.45f, 0xFF);
  auto empty = PatchingState(PatchPhase::kChecking, true);
  Bitmap frame = PaintWindow(*empty, 0);
  EXPECT_TRUE(Near(frame.GetPixel(660, 651), Over(Background(*empty, 660, 651), 0x28FFFFFF)));

  auto full = PatchingState(PatchPhase::kOffline, true);  // unreachable, but playable: full
  frame = PaintWindow(*full, 0);
  EXPECT_TRUE(Near(frame.GetPixel(660, 651), Lerp(light, kAccent, (660.5 - 561) / 198)));
  EXPECT_TRUE(Near(frame.GetPixel(756, 651), Lerp(light, kAccent, (756.5 - 561) / 198)));

  auto tiny = PatchingState(PatchPhase::kUpdating, true);
  tiny->progress.checking = false;
  tiny->progress.bytesDone = 4;
  tiny->progress.bytesTotal = 1000;
  frame = PaintWindow(*tiny, 0);
  EXPECT_TRUE(Near(frame.GetPixel(565, 651), Lerp(light, kAccent, (565.5 - 561) / 198)));
  // Past the 6 pixels and the glow only the track is left.
  EXPECT_TRUE(Near(frame.GetPixel(574, 651), Over(Background(*tiny, 574, 651), 0x28FFFFFF)));
}

TEST(PaintWindowTest, OpenDiscordPanelCoversTheWindow) {
  auto s = PatchingState(PatchPhase::kReady, true);
  s->settings.discordServerId = "4411";
  s->hitItems = BuildHitItems(*s);
  const Bitmap closed = PaintWindow(*s, 0);
  s->discordPanelOpen = true;
  s->hovered = FindHitItem(*s, HitKind::kMainButton);  // left over from before: inert now
  const Bitmap open = PaintWindow(*s, 0);
  for (auto [x, y] : {std::pair{300, 300}, {40, 650}, {650, 450}, {600, 20}}) {
    SCOPED_TRACE(::testing::Message() << x << "," << y);
    EXPECT_TRUE(Near(open.GetPixel(x, y), Over(closed.GetPixel(x, y), 0x8C04050A), 2));
  }
  // Under the panel nothing is active: the PLAY button is drawn disabled.
  const Argb disabled = Lerp(0xFF505260, 0xFF3C3E4C, (640.5 - 587) / 78);
  EXPECT_TRUE(Near(open.GetPixel(846, 640), Over(disabled, 0x8C04050A), 3));
  // The panel's body, below the member list and above the join button.
  EXPECT_TRUE(Near(open.GetPixel(1070, 480), 0xFF1E1F2E, 1));
  // The header band starts in Discord blue at its top-left.
  EXPECT_TRUE(Near(open.GetPixel(722, 88), 0xFF5865F2, 8));
}

TEST(PaintWindowTest, HoveredTabIsLit) {
  auto s = testing::FullState(nullptr);
  const Bitmap idle = PaintWindow(*s, 0);
  // (16, 200) lies inside the News tab's inner rectangle, off its glyph and label.
  EXPECT_EQ(idle.GetPixel(16, 200), Background(*s, 16, 200));
  s->hovered = FindHitItem(*s, HitKind::kSideTab, 1);
  ASSERT_GE(s->hovered, 0);
  const Bitmap lit = PaintWindow(*s, 0);
  EXPECT_TRUE(Near(lit.GetPixel(16, 200), Over(Background(*s, 16, 200), 0x1AFFFFFF), 2));
  // Home stays the selected tab: its indicator bar in the accent.
  EXPECT_TRUE(Near(lit.GetPixel(1, 150), s->theme.accentColor, 2));
}

TEST(PaintWindowTest, ServerStatusPillColour) {
  struct Case {
    int reachability;
    bool maintenance;
    Argb color;
  } cases[] = {{1, false, Palette::Green},
               {0, false, Palette::Red},
               {-1, false, Palette::Amber},
               {1, true, Palette::Amber}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.reachability << " " << c.maintenance);
    auto s = PatchingState(PatchPhase::kReady, true);
    s->loginServer.reachability = c.reachability;
    s->settings.maintenance = c.maintenance;
    const Bitmap frame = PaintWindow(*s, 0);
    // The status dot, and the pill's left end beside its text.
    EXPECT_TRUE(Near(frame.GetPixel(810, 470), c.color, 3));
    const Argb row = Over(Background(*s, 940, 470), 0x14FFFFFF);
    EXPECT_TRUE(Near(frame.GetPixel(940, 470), Over(row, WithAlpha(c.color, 0x28)), 3));
  }
}

TEST(PaintWindowTest, ClubWarBoxesTakeTheAccentInTheLastHour) {
  auto s = PatchingState(PatchPhase::kReady, true);
  s->clubWar.url = "https://clubwar.example.org/";
  s->clubWar.fetchState = 1;
  s->clubWar.haveData = true;
  s->clubWar.schedule.hasNext = true;
  s->clubWar.schedule.serverNow = 1765000000000;
  s->clubWar.receiptTick = 0;
  auto boxAt = [&](std::int64_t minutesLeft) {
    s->clubWar.schedule.nextStart = s->clubWar.schedule.serverNow + minutesLeft * 60000;
    return PaintWindow(*s, 0).GetPixel(312, 300);  // the first box, beside its label
  };
  const Argb plain = boxAt(61);
  const Argb lit = boxAt(59);
  // The green accent lifts green far more than red; the plain box is a grey lift.
  EXPECT_GT(GreenOf(lit) - RedOf(lit), GreenOf(plain) - RedOf(plain) + 15);
  // Without a club-war URL there is no card at all.
  s->clubWar.url.clear();
  EXPECT_EQ(PaintWindow(*s, 0).GetPixel(312, 300), Background(*s, 312, 300));
}

TEST(PaintWindowTest, NewsBadgeColoursByKindAndSource) {
  struct Case {
    bool feed;
    const char* kind;
    Argb color;  // with the source's alpha
  } cases[] = {
      {true, "event", WithAlpha(0xFF8B5CF6, 0xD2)},
      {true, "maintenance", WithAlpha(0xFFE69628, 0xD2)},
      {true, "warning", WithAlpha(0xFFE64646, 0xD2)},
      {true, "info", WithAlpha(0xFF3B82F6, 0xD2)},
      {true, "Warning", WithAlpha(0xFF3B82F6, 0xD2)},  // feed kinds are exact
      {false, "Update", WithAlpha(kAccent, 0xC8)},
      {false, "EVENT", WithAlpha(0xFF3B82F6, 0xC8)},  // configured kinds in any case
      {false, "notice", WithAlpha(0xFFE69628, 0xC8)},
      {false, "Patch", WithAlpha(Palette::TextDim, 0xC8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto s = PatchingState(PatchPhase::kReady, true);
    const NoticeItem notice = testing::Notice(c.kind, "Title", "");
    if (c.feed) {
      s->feedNotices = {notice};
    } else {
      s->settings.launcherNews = {notice};
    }
    s->hitItems = BuildHitItems(*s);
    const Bitmap frame = PaintWindow(*s, 0);
    // The badge's left end, before its label.
    EXPECT_TRUE(Near(frame.GetPixel(126, 590), Over(Background(*s, 126, 590), c.color), 3));
  }
}

TEST(PaintWindowTest, HeaderSeparatorGoesWithTheSocialLinks) {
  auto s = PatchingState(PatchPhase::kReady, true);
  s->settings.launcherNews = {testing::Notice("Update", "Patch notes", "12 Dec")};
  s->hitItems = BuildHitItems(*s);
  EXPECT_EQ(PaintWindow(*s, 0).GetPixel(952, 34), Background(*s, 952, 34)) << "news alone";
  s->settings.links.youTube = "https://video.example.org/miren";
  s->hitItems = BuildHitItems(*s);
  EXPECT_TRUE(
      Near(PaintWindow(*s, 0).GetPixel(952, 34), Over(Background(*s, 952, 34), 0x2DFFFFFF), 2));
}

TEST(PaintWindowAreaTest, RepaintsWholePanelsAndNothingElse) {
  auto s = testing::FullState(nullptr);
  struct Case {
    const char* name;
    Rect area;
  } cases[] = {
      {"halo", RepaintArea(DefaultWindowLayout(), PanelId::kMainButton)},
      {"club war", RepaintArea(DefaultWindowLayout(), PanelId::kClubWar)},
      {"banner", RepaintArea(DefaultWindowLayout(), PanelId::kBanner)},
      {"update bar", RepaintArea(DefaultWindowLayout(), PanelId::kUpdateBar)},
      {"one pixel of the news", {200, 600, 201, 601}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap frame(kWindowWidth, kWindowHeight, PixelFormat::kPremultipliedArgb);
    std::fill(frame.data(), frame.data() + kWindowWidth * kWindowHeight, 0xFF123456u);
    const Rect painted = PaintWindowArea(*s, 600, &frame, c.area);
    EXPECT_EQ(platform::Union(painted, c.area), painted) << "at least the area asked for";
    const Bitmap whole = PaintWindow(*s, 600);
    for (int y = 0; y < kWindowHeight; y += 3) {
      for (int x = 0; x < kWindowWidth; x += 3) {
        const bool inside = painted.Contains({x, y});
        const Argb p = frame.GetPixel(x, y);
        if (!inside) {
          ASSERT_EQ(p, 0xFF123456u) << "touched outside at " << x << "," << y;
        } else {
          ASSERT_EQ(p, whole.GetPixel(x, y)) << "differs from a whole paint at " << x << "," << y;
        }
      }
    }
  }
}

TEST(PaintWindowAreaTest, TheHaloRepaintLeavesTheStatusTextsAlone) {
  auto s = testing::FullState(nullptr);
  Bitmap frame(kWindowWidth, kWindowHeight, PixelFormat::kPremultipliedArgb);
  const Rect painted =
      PaintWindowArea(*s, 0, &frame, RepaintArea(DefaultWindowLayout(), PanelId::kMainButton));
  EXPECT_GE(painted.left, 770);  // the Check button at most, never the texts and track
  EXPECT_GE(painted.top, 564);   // below the server card
}

TEST(PaintWindowAreaTest, RefusesAFrameOfAnotherShape) {
  auto s = PatchingState(PatchPhase::kReady, true);
  Bitmap small(100, 100, PixelFormat::kPremultipliedArgb);
  EXPECT_TRUE(PaintWindowArea(*s, 0, &small, kWholeWindow).empty());
  Bitmap straight(kWindowWidth, kWindowHeight, PixelFormat::kArgb);
  EXPECT_TRUE(PaintWindowArea(*s, 0, &straight, kWholeWindow).empty());
  EXPECT_TRUE(PaintWindowArea(*s, 0, nullptr, kWholeWindow).empty());
}

TEST(PaintWindowTest, BeforeTheBackgroundIsBuiltTheBaseColourShows) {
  LauncherWindowState s;
  s.hitItems = BuildHitItems(s);
  const Bitmap frame = PaintWindow(s, 0);
  EXPECT_EQ(frame.GetPixel(600, 300), Palette::Background);
}

}  // namespace
}  // namespace miren

namespace miren {
namespace {

// Whether anything was drawn over the background in the columns [left,
// right) of the update bar's upper download line.
bool DrawnInColumns(const LauncherWindowState& s, const Bitmap& frame, int left, int right) {
  for (int x = left; x < right; ++x) {
    for (int y = 608; y < 627; ++y) {
      if (frame.GetPixel(x, y) != Background(s, x, y)) return true;
    }
  }
  return false;
}

TEST(PaintWindowTest, TheFileCounterNeverRunsIntoTheDownloadSizes) {
  struct Case {
    std::uint64_t done, total;
    std::int32_t index, count;
  } cases[] = {
      {1073000000, 1073741000, 12345, 12345},         // "1023.3 / 1024.0 MB"
      {12000000000ull, 16000000000ull, 1840, 49402},  // "11.18 / 14.90 GB"
      {1373634560, 4089446400, 1840, 49402},          // fits beside the counter
  };
  Bitmap scratch(10, 10, PixelFormat::kPremultipliedArgb);
  std::unique_ptr<Canvas> measure = platform::CreateBitmapCanvas(&scratch);
  ASSERT_TRUE(measure);
  SetHighQuality(*measure);
  for (const Case& c : cases) {
    auto s = PatchingState(PatchPhase::kUpdating, true);
    s->progress.checking = false;
    s->progress.bytesDone = c.done;
    s->progress.bytesTotal = c.total;
    s->progress.fileIndex = c.index;
    s->progress.fileTotal = c.count;
    const Bitmap frame = PaintWindow(*s, 0);
    const float sizes = measure->MeasureTextWidth(
        FormatSizeText(c.done, c.total),
        platform::Font{std::string(kTextFamily), 14, FontStyle::kRegular});
    ASSERT_GT(sizes, 60);
    const int end = 562 + static_cast<int>(sizes);
    // The sizes are drawn whole; past them a gap of background, then the
    // counter, which still ends at the line's right edge.
    EXPECT_TRUE(DrawnInColumns(*s, frame, end - 6, end)) << c.total;
    EXPECT_FALSE(DrawnInColumns(*s, frame, end + 2, end + 7)) << c.total;
    EXPECT_TRUE(DrawnInColumns(*s, frame, 745, 758)) << c.total;
  }
}

}  // namespace
}  // namespace miren
