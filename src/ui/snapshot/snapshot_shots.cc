#include "ui/snapshot/snapshot_shots.h"

#include <array>

#include "ui/render/hit_items.h"

namespace miren {
namespace {

constexpr char kCannotReachUpdateServer[] = "Cannot reach the update server.";

void AsLeft(LauncherWindowState*, std::uint64_t) {}

void HoverMainButton(LauncherWindowState* state, std::uint64_t) {
  state->hovered = FindHitItem(*state, HitKind::kMainButton);
}

void HoverNewsTab(LauncherWindowState* state, std::uint64_t) {
  state->hovered = FindHitItem(*state, HitKind::kSideTab, 1);
}

// A war 37:12 away, the login server up and a fast download under way.
void ClubWarSoonWhileUpdating(LauncherWindowState* state, std::uint64_t now) {
  state->hovered = -1;
  const int check = FindHitItem(*state, HitKind::kCheckButton);
  if (check >= 0) state->hitItems[static_cast<std::size_t>(check)].enabled = true;

  ClubWarState& war = state->clubWar;
  // Counted from the server clock already held, so a real schedule keeps its date.
  const std::int64_t serverNow = war.haveData ? EstimatedServerTime(war, now) : kSnapshotServerNow;
  war.schedule.serverNow = serverNow;
  war.haveData = true;
  war.fetchState = 1;
  war.schedule.hasNext = true;
  war.receiptTick = now;
  war.schedule.nextStart = serverNow + kSnapshotWarDelay;

  state->loginServer.reachability = 1;
  state->phase = PatchPhase::kUpdating;
  state->progress.checking = false;
  state->progress.fileIndex = 3;
  state->progress.fileTotal = 12;
  state->progress.bytesDone = 132120576;
  state->progress.bytesTotal = 299892736;
  state->speedMeter.speed = 13002342.4;
  state->speedMeter.lastDataTick = now;
}

void SlowDownload(LauncherWindowState* state, std::uint64_t) {
  state->progress.fileIndex = 1840;
  state->progress.fileTotal = 49402;
  state->progress.bytesDone = 1373634560;
  state->progress.bytesTotal = 4089446400;
  state->speedMeter.speed = 665600.0;
}

void MeasuringDownload(LauncherWindowState* state, std::uint64_t) {
  state->progress.fileIndex = 1;
  state->progress.bytesDone = 0;
  state->speedMeter.speed = -1.0;
}

void MaintenanceWithoutClubWar(LauncherWindowState* state, std::uint64_t) {
  state->speedMeter.speed = -1.0;
  state->clubWar.schedule.hasNext = false;
  state->settings.maintenance = true;
  state->phase = PatchPhase::kReady;
  state->statusText.clear();
  state->statusFailure = FailureKind::kNone;
}

void FailedOffline(LauncherWindowState* state, std::uint64_t) {
  state->settings.maintenance = false;
  state->clubWar.haveData = false;
  state->clubWar.fetchState = 2;
  state->phase = PatchPhase::kFailed;
  state->statusText = kCannotReachUpdateServer;
  state->statusFailure = FailureKind::kServerUnreachable;
  state->loginServer.reachability = 0;
}

void DiscordPanel(LauncherWindowState* state, std::uint64_t) {
  state->clubWar.fetchState = 0;
  state->discordPanelOpen = true;
}

constexpr std::array kMainWindowShots = {
    MainWindowShot{"01-home.png", AsLeft},
    MainWindowShot{"02-play-hover.png", HoverMainButton},
    MainWindowShot{"03-tab-hover.png", HoverNewsTab},
    MainWindowShot{"04-clubwar-soon-updating.png", ClubWarSoonWhileUpdating},
    MainWindowShot{"04b-download-slow.png", SlowDownload},
    MainWindowShot{"04c-download-measuring.png", MeasuringDownload},
    MainWindowShot{"05-maintenance-no-clubwar.png", MaintenanceWithoutClubWar},
    MainWindowShot{"06-failed-offline.png", FailedOffline},
    MainWindowShot{"07-discord-panel.png", DiscordPanel},
};

constexpr std::array kOptionsShots = {
    OptionsShot{"08-options-video.png", OptionPage::kVideo, false},
    OptionsShot{"09-options-audio.png", OptionPage::kAudio, false},
    OptionsShot{"10-options-gameplay.png", OptionPage::kGamePlay, false},
    OptionsShot{"11-options-interface.png", OptionPage::kInterface, false},
    OptionsShot{"12-options-list.png", OptionPage::kVideo, true},
};

}  // namespace

std::span<const MainWindowShot> MainWindowShots() { return kMainWindowShots; }
std::span<const OptionsShot> OptionsShots() { return kOptionsShots; }

}  // namespace miren
