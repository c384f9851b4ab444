// Renders the main window in the states a player meets and saves each as
// build/test-artifacts/window-*.png for people to look at. The assertions
// are about the pictures being made; the pixels are checked by
// paint_window_test.cc.
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "ui/render/paint_window.h"
#include "ui/render/toolkit.h"
#include "ui/render/window_fixtures.h"

namespace miren {
namespace {

using testing::BareState;
using testing::FullState;
using testing::ScopedTempDir;

// 2025-12-06 05:46:40 UTC plus a little, on the window's tick clock.
constexpr std::uint64_t kTick = 1000 + 7000;

void Save(const LauncherWindowState& state, const std::string& name, std::uint64_t tick = kTick) {
  const std::string folder = std::string(MIREN_SOURCE_DIR) + "/build/test-artifacts";
  ASSERT_TRUE(platform::CreateFolder(std::string(MIREN_SOURCE_DIR) + "/build"));
  ASSERT_TRUE(platform::CreateFolder(folder));
  const Bitmap frame = PaintWindow(state, tick);
  ASSERT_FALSE(frame.empty());
  EXPECT_TRUE(SavePng(frame.ConvertedTo(platform::PixelFormat::kArgb),
                      folder + "/window-" + name + ".png"));
}

class WindowPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteThemePack(game_);
    state_ = FullState(&game_);
    ASSERT_FALSE(state_->theme.background.empty()) << "the pack's background";
    ASSERT_FALSE(state_->theme.logo.empty()) << "the pack's logo";
    ASSERT_EQ(state_->theme.gallery.size(), 3u);
  }
  void Hover(HitKind kind, int index = 0) { state_->hovered = FindHitItem(*state_, kind, index); }

  ScopedTempDir game_;
  std::unique_ptr<LauncherWindowState> state_;
};

TEST_F(WindowPicturesTest, HomeWithAThemePack) {
  Save(*state_, "home");
  Hover(HitKind::kMainButton);
  Save(*state_, "home-play-hover");
  Hover(HitKind::kBanner);
  state_->slideIndex = 1;
  Save(*state_, "home-banner-hover");
}

TEST_F(WindowPicturesTest, UpdatingWithADownloadInProgress) {
  LauncherWindowState& s = *state_;
  testing::StartDownload(&s, kTick - 300);
  // The club war starts within the hour.
  s.clubWar.schedule.nextStart = s.clubWar.schedule.serverNow + 2232000;
  Save(s, "updating");
  s.progress.checking = true;
  s.progress.fileIndex = 3120;
  Save(s, "updating-check");
  // A whole game: the file counter gives way to the sizes.
  s.progress.checking = false;
  s.progress.bytesDone = 12000000000ull;
  s.progress.bytesTotal = 16000000000ull;
  Save(s, "updating-large");
}

TEST_F(WindowPicturesTest, FailedRunWithTheServerOffline) {
  LauncherWindowState& s = *state_;
  s.phase = PatchPhase::kFailed;
  s.statusText = "Cannot reach the update server.";
  s.statusFailure = FailureKind::kServerUnreachable;
  s.loginServer.reachability = 0;
  s.clubWar.fetchState = 2;
  s.clubWar.haveData = false;
  s.discord.presenceCount = -1;
  Save(s, "failed");
}

TEST_F(WindowPicturesTest, MaintenanceWithoutAClubWar) {
  LauncherWindowState& s = *state_;
  s.settings.maintenance = true;
  s.clubWar.schedule.hasNext = false;
  s.hovered = FindHitItem(s, HitKind::kLinkRow, 1);  // the second news row
  Save(s, "maintenance");
  // A download that has only just started, then one stalled for 5 s.
  s.settings.maintenance = false;
  s.hovered = FindHitItem(s, HitKind::kCheckButton);
  testing::StartDownload(&s, kTick);
  s.progress.fileIndex = 1;
  s.progress.bytesDone = 0;
  s.speedMeter.speed = -1;
  Save(s, "download-measuring");
  s.progress.bytesDone = 1373634560;
  s.speedMeter.speed = 665600;
  s.speedMeter.lastDataTick = kTick - 5000;
  Save(s, "download-stalled");
}

TEST_F(WindowPicturesTest, DiscordPanelOpen) {
  state_->discordPanelOpen = true;
  state_->hovered = FindHitItem(*state_, HitKind::kDiscordJoin);
  Save(*state_, "discord-panel");
}

TEST_F(WindowPicturesTest, DiscordPanelThatCouldNotLoad) {
  state_->discordPanelOpen = true;
  state_->discord.presenceCount = -1;
  state_->discord.lastFetchFailed = true;
  state_->discord.members.clear();
  Save(*state_, "discord-failed");
}

TEST_F(WindowPicturesTest, ALongDownloadAndALongServerName) {
  LauncherWindowState& s = *state_;
  s.settings.serverName = "Stormwatch";
  testing::StartDownload(&s, kTick - 300);
  s.progress.bytesDone = 1000000;
  s.progress.bytesTotal = 16000000000ull;
  s.speedMeter.speed = 250000;  // about 17 hours
  Save(s, "download-long");
  s.phase = PatchPhase::kReady;
  s.statusText.clear();
  Save(s, "ready");
}

TEST(WindowPicturesBareTest, NoThemeAndNothingConfigured) {
  std::unique_ptr<LauncherWindowState> s = BareState();
  Save(*s, "no-theme");
}

}  // namespace
}  // namespace miren
