#include <gtest/gtest.h>

#include <memory>

#include "ui/render/hit_items.h"
#include "ui/render/paint_window.h"
#include "ui/render/pixel_checks.h"
#include "ui/render/window_fixtures.h"
#include "ui/render/window_panels.h"

namespace miren {
namespace {

using testing::Near;

TEST(StatusCardsTest, ClientVersionValue) {
  struct Case {
    std::int32_t installed;
    const char* settingsVersion;
    const char* expected;
  } cases[] = {
      {12, "2.0.0", "v2.0.0  -  patch 12"},
      {100, "1.0.0", "v3.0.53  -  patch 100"},
      {1, "9.9.9", "v1.0.0  -  patch 1"},
      {0, "1.4.2", "v1.4.2"},
      {-3, "1.4.2", "v1.4.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.installed);
    LauncherWindowState state;
    state.installedVersion = c.installed;
    state.settings.versionText = c.settingsVersion;
    EXPECT_EQ(ClientVersionValue(state), c.expected);
  }
}

// The Discord panel over a window with the given members.
Bitmap PanelWith(std::vector<DiscordMember> members, int presence) {
  LauncherWindowState state;
  state.settings.discordServerId = "4411";
  state.discord.members = std::move(members);
  state.discord.presenceCount = presence;
  state.discordPanelOpen = true;
  state.hitItems = BuildHitItems(state);
  return PaintWindow(state, 0);
}

DiscordMember Member(const char* name, const char* status) {
  DiscordMember m;
  m.name = name;
  m.status = status;
  return m;
}

TEST(StatusCardsTest, MemberStatusDots) {
  struct Case {
    const char* status;
    Argb color;
  } cases[] = {{"online", Palette::Green},
               {"idle", Palette::Amber},
               {"dnd", Palette::Red},
               {"offline", Palette::Green},
               {"", Palette::Green}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    const Bitmap frame = PanelWith({Member("aria", c.status)}, 1);
    // The first row's dot, 22 pixels into its 32-pixel avatar box at (736, 208).
    EXPECT_TRUE(Near(frame.GetPixel(763, 235), c.color, 2));
    // Its ring in the panel's colour sets it off from the avatar.
    EXPECT_TRUE(Near(frame.GetPixel(769, 235), 0xFF1E1F2E, 24));
  }
}

TEST(StatusCardsTest, AFailedFetchShowsARedDotInsteadOfLoadingForEver) {
  struct Case {
    const char* name;
    bool failed, running;
    Argb dot;
  } cases[] = {{"loading", false, true, Palette::Green},
               {"failed", true, false, Palette::Red},
               {"retrying", true, true, Palette::Green}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LauncherWindowState state;
    state.settings.discordServerId = "4411";
    state.discord.lastFetchFailed = c.failed;
    state.discord.fetchRunning = c.running;
    state.discordPanelOpen = true;
    state.hitItems = BuildHitItems(state);
    const Bitmap frame = PaintWindow(state, 0);
    EXPECT_TRUE(Near(frame.GetPixel(795, 138), c.dot, 3));
  }
}

TEST(StatusCardsTest, SixMemberRowsAtMost) {
  std::vector<DiscordMember> members;
  for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "i"}) {
    members.push_back(Member(name, "online"));
  }
  const Bitmap nine = PanelWith(members, 9);
  // Row 6's avatar (the sixth row) is drawn; a seventh row's would start at
  // y = 472 and is not, below the "+3 more" line.
  EXPECT_TRUE(Near(nine.GetPixel(742, 444), Palette::DiscordBlue, 2));
  EXPECT_TRUE(Near(nine.GetPixel(742, 490), 0xFF1E1F2E, 1));
  const Bitmap six = PanelWith(std::vector<DiscordMember>(members.begin(), members.begin() + 6), 6);
  EXPECT_TRUE(Near(six.GetPixel(742, 444), Palette::DiscordBlue, 2));
}

TEST(StatusCardsTest, CommunityButtonShowsTheOnlineDotOnlyWithACount) {
  for (int presence : {-1, 12}) {
    SCOPED_TRACE(presence);
    LauncherWindowState state;
    state.settings.discordInviteUrl = "https://discord.gg/miren";
    state.discord.presenceCount = presence;
    state.hitItems = BuildHitItems(state);
    BuildBackgroundCache(&state);
    const Bitmap frame = PaintWindow(state, 0);
    // The dot's middle at (D.x + 44, D.y + 38) of the row D = (794, 500).
    const bool green = Near(frame.GetPixel(838, 538), Palette::Green, 3);
    EXPECT_EQ(green, presence >= 0);
  }
}

TEST(StatusCardsTest, WithoutAnInviteTheLowerRowIsTheClientVersion) {
  LauncherWindowState state;
  state.hitItems = BuildHitItems(state);
  BuildBackgroundCache(&state);
  const Bitmap frame = PaintWindow(state, 0);
  // No Discord blue anywhere in the row, only its faint plate.
  const Argb plate = testing::Over(state.composedBackground.GetPixel(800, 540), 0x0CFFFFFF);
  EXPECT_TRUE(Near(frame.GetPixel(800, 540), plate, 2));
}

}  // namespace
}  // namespace miren
