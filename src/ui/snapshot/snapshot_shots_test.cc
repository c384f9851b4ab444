#include "ui/snapshot/snapshot_shots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/club_war.h"
#include "ui/render/hit_items.h"
#include "ui/render/window_rules.h"

namespace miren {
namespace {

constexpr std::uint64_t kNow = 500000;

// A window as the first six seconds may leave it: nothing patched, the
// game present, a club-war URL set.
LauncherWindowState StartState() {
  LauncherWindowState state;
  state.gamePresent = true;
  state.clubWar.url = "http://127.0.0.1:1/club-war.json";
  state.statusText = "left over";
  state.hitItems = BuildHitItems(state);
  return state;
}

// Runs the shots up to and including `name`, the way snapshot mode does.
void RunUpTo(LauncherWindowState* state, std::string_view name, std::uint64_t now = kNow) {
  for (const MainWindowShot& shot : MainWindowShots()) {
    shot.prepare(state, now);
    if (shot.name == name) return;
  }
  FAIL() << "no shot " << name;
}

// Applies only the shot `name` on top of whatever the state holds.
void Prepare(LauncherWindowState* state, std::string_view name) {
  for (const MainWindowShot& shot : MainWindowShots()) {
    if (shot.name == name) return shot.prepare(state, kNow);
  }
  FAIL() << "no shot " << name;
}

TEST(SnapshotShotsTest, NineMainWindowPicturesAndFiveOptionsPicturesInOrder) {
  std::vector<std::string> names;
  for (const MainWindowShot& shot : MainWindowShots()) names.emplace_back(shot.name);
  for (const OptionsShot& shot : OptionsShots()) names.emplace_back(shot.name);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "01-home.png", "02-play-hover.png", "03-tab-hover.png",
                       "04-clubwar-soon-updating.png", "04b-download-slow.png",
                       "04c-download-measuring.png", "05-maintenance-no-clubwar.png",
                       "06-failed-offline.png", "07-discord-panel.png", "08-options-video.png",
                       "09-options-audio.png", "10-options-gameplay.png",
                       "11-options-interface.png", "12-options-list.png"}));
  // Only the last options picture opens a list, and it is on the first page.
  const auto options = OptionsShots();
  for (std::size_t i = 0; i + 1 < options.size(); ++i) EXPECT_FALSE(options[i].openList);
  EXPECT_TRUE(options.back().openList);
  EXPECT_EQ(options.back().page, OptionPage::kVideo);
  EXPECT_EQ(options[1].page, OptionPage::kAudio);
  EXPECT_EQ(options[2].page, OptionPage::kGamePlay);
  EXPECT_EQ(options[3].page, OptionPage::kInterface);
}

TEST(SnapshotShotsTest, HoverShotsPointAtTheMainButtonThenTheNewsTab) {
  LauncherWindowState state = StartState();
  RunUpTo(&state, "01-home.png");
  EXPECT_EQ(state.hovered, -1);

  RunUpTo(&state, "02-play-hover.png");
  const HitItem* hovered = HitItemAt(state, state.hovered);
  ASSERT_NE(hovered, nullptr);
  EXPECT_EQ(hovered->kind, HitKind::kMainButton);

  state = StartState();
  RunUpTo(&state, "03-tab-hover.png");
  hovered = HitItemAt(state, state.hovered);
  ASSERT_NE(hovered, nullptr);
  EXPECT_EQ(hovered->kind, HitKind::kSideTab);
  EXPECT_EQ(hovered->index, 1);
}

TEST(SnapshotShotsTest, WithoutClubWarDataTheWarIsThirtySevenMinutesTwelveAfterTheFixedClock) {
  LauncherWindowState state = StartState();
  RunUpTo(&state, "04-clubwar-soon-updating.png");

  const ClubWarState& war = state.clubWar;
  EXPECT_TRUE(war.haveData);
  EXPECT_EQ(war.fetchState, 1);
  EXPECT_TRUE(war.schedule.hasNext);
  EXPECT_EQ(war.receiptTick, kNow);
  EXPECT_EQ(war.schedule.serverNow, 1765000000000);
  EXPECT_EQ(war.schedule.nextStart, 1765000000000 + 2232000);
  const Countdown countdown = CountdownFor(RemainingTime(war, kNow));
  EXPECT_EQ(countdown.days, 0u);
  EXPECT_EQ(countdown.hours, 0u);
  EXPECT_EQ(countdown.minutes, 37u);
  EXPECT_EQ(countdown.seconds, 12u);
}

TEST(SnapshotShotsTest, WithClubWarDataTheWarCountsFromTheServerClockHeld) {
  LauncherWindowState state = StartState();
  state.clubWar.haveData = true;
  state.clubWar.fetchState = 1;
  state.clubWar.schedule.serverNow = 1700000000000;
  state.clubWar.schedule.hasNext = true;
  state.clubWar.schedule.nextStart = 1700000000000 + 86400000;
  state.clubWar.receiptTick = kNow - 4000;  // arrived four seconds ago
  RunUpTo(&state, "04-clubwar-soon-updating.png");

  EXPECT_EQ(state.clubWar.schedule.serverNow, 1700000004000);
  EXPECT_EQ(state.clubWar.schedule.nextStart, 1700000004000 + 2232000);
  EXPECT_EQ(state.clubWar.receiptTick, kNow);
  EXPECT_EQ(RemainingTime(state.clubWar, kNow), 2232000);
}

TEST(SnapshotShotsTest, DownloadFiguresOfTheThreeUpdatingShots) {
  struct Case {
    std::string_view shot;
    std::int32_t fileIndex;
    std::int32_t fileTotal;
    std::uint64_t bytesDone;
    std::uint64_t bytesTotal;
    double speed;
  };
  const Case cases[] = {
      {"04-clubwar-soon-updating.png", 3, 12, 132120576, 299892736, 13002342.4},
      {"04b-download-slow.png", 1840, 49402, 1373634560, 4089446400, 665600.0},
      {"04c-download-measuring.png", 1, 49402, 0, 4089446400, -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shot));
    LauncherWindowState state = StartState();
    RunUpTo(&state, c.shot);
    EXPECT_EQ(state.phase, PatchPhase::kUpdating);
    EXPECT_FALSE(state.progress.checking);
    EXPECT_EQ(state.progress.fileIndex, c.fileIndex);
    EXPECT_EQ(state.progress.fileTotal, c.fileTotal);
    EXPECT_EQ(state.progress.bytesDone, c.bytesDone);
    EXPECT_EQ(state.progress.bytesTotal, c.bytesTotal);
    EXPECT_DOUBLE_EQ(state.speedMeter.speed, c.speed);
    EXPECT_EQ(state.speedMeter.lastDataTick, kNow);
    EXPECT_EQ(state.loginServer.reachability, 1);
    // The Check button is switched on for the updating shots (though the
    // phase keeps it inactive).
    const int check = FindHitItem(state, HitKind::kCheckButton);
    ASSERT_GE(check, 0);
    EXPECT_TRUE(state.hitItems[static_cast<std::size_t>(check)].enabled);
    EXPECT_EQ(state.hovered, -1);
  }
}

TEST(SnapshotShotsTest, MaintenanceFailureAndDiscordShotsBuildOnEachOther) {
  LauncherWindowState state = StartState();
  RunUpTo(&state, "05-maintenance-no-clubwar.png");
  EXPECT_TRUE(IsMaintenance(state));
  EXPECT_EQ(state.phase, PatchPhase::kReady);
  EXPECT_TRUE(state.statusText.empty());
  EXPECT_FALSE(state.clubWar.schedule.hasNext);
  EXPECT_TRUE(state.clubWar.haveData);
  EXPECT_LT(state.speedMeter.speed, 0);

  Prepare(&state, "06-failed-offline.png");
  EXPECT_FALSE(IsMaintenance(state));
  EXPECT_FALSE(state.clubWar.haveData);
  EXPECT_EQ(state.clubWar.fetchState, 2);
  EXPECT_EQ(state.phase, PatchPhase::kFailed);
  EXPECT_EQ(state.statusText, "Cannot reach the update server.");
  EXPECT_EQ(state.statusFailure, FailureKind::kServerUnreachable);
  EXPECT_EQ(state.loginServer.reachability, 0);
  EXPECT_FALSE(state.discordPanelOpen);

  Prepare(&state, "07-discord-panel.png");
  EXPECT_EQ(state.clubWar.fetchState, 0);
  EXPECT_TRUE(state.discordPanelOpen);
  // What the earlier shots set stays.
  EXPECT_EQ(state.phase, PatchPhase::kFailed);
  EXPECT_EQ(state.loginServer.reachability, 0);
}

TEST(SnapshotShotsTest, AWindowWithoutHitItemsIsLeftWithoutHover) {
  LauncherWindowState state;  // no hit list built
  for (const MainWindowShot& shot : MainWindowShots()) shot.prepare(&state, kNow);
  EXPECT_EQ(state.hovered, -1);
  EXPECT_TRUE(state.discordPanelOpen);
}

}  // namespace
}  // namespace miren
