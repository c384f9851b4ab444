// The main window dialog: its start, its timers, worker messages, closing
// and what it hands its painting.
#include "ui/main/launcher_dlg.h"

#include <gtest/gtest.h>

#include "patch/local_state.h"
#include "patch/manifest_fetch.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/system_error.h"
#include "services/notice_feed.h"
#include "tests/support/fake_window.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "ui/main/launcher_dlg_fixture.h"
#include "ui/render/hit_items.h"

namespace miren {
namespace {

using platform::Point;
using platform::Rect;
using testing::FakeWindow;

TEST_F(LauncherDlgTest, InitialisationShapesTheWindowAndStartsTheWorkersAndTimers) {
  Settings(std::string(kPatchSettings) + "[Discord]\r\nServerId=1234\r\n");
  testing::WriteTestFile(folder_.path(), "param.ini",
                         "[ETC OPTION]\r\nClientWindowTitle=Miren\r\n");
  // The file a replaced launcher leaves behind. Initialisation deletes it, and oldLauncherLeft
  // stays false when that worked.
  testing::WriteTestFile(folder_.path(), "Launcher.exe.old", "the previous launcher");
  WriteLocalVersion(folder_.path(), 11);
  GamePresent();
  Open();

  EXPECT_EQ(window_->options().width, 1100);
  EXPECT_EQ(window_->options().height, 700);
  EXPECT_EQ(window_->options().cornerEllipse, 16);
  EXPECT_EQ(window_->options().owner, nullptr);
  EXPECT_EQ(window_->caption, "Miren - Launcher");
  EXPECT_EQ(window_->icon.width(), 64);
  EXPECT_FALSE(testing::PathExists(folder_.Native("Launcher.exe.old")));
  EXPECT_FALSE(state().oldLauncherLeft);
  EXPECT_TRUE(state().gamePresent);
  EXPECT_EQ(state().installedVersion, 11);
  // The shown text is not the stored number: version 11 reads 1.0.10, and version 12 already reads
  // 2.0.0, as the status text test shows.
  EXPECT_EQ(state().clientVersionText, "1.0.10");
  EXPECT_EQ(state().phase, PatchPhase::kChecking);
  EXPECT_EQ(services_.manifestFetches, (std::vector<std::string>{"http://127.0.0.1:9/patch"}));
  EXPECT_EQ(services_.probes, 1);
  EXPECT_EQ(services_.discordFetches, 1);
  EXPECT_EQ(services_.noticeFetches, 1);
  EXPECT_EQ(services_.clubWarFetches, 0);  // "off" is no feed URL
  // The whole map is compared, so an extra timer fails the test as well as a missing one. The club
  // war fetch timer (7) needs a feed URL and the snapshot timer (8) needs snapshot mode, so
  // neither is here; the gallery timer (2) is not running in this setup either.
  EXPECT_EQ(window_->timers, (std::map<int, std::uint32_t>{
                                 {1, 15000}, {3, 120000}, {4, 300000}, {5, 50}, {6, 1000}}));
  EXPECT_FALSE(state().hitItems.empty());
}

TEST_F(LauncherDlgTest, WithoutAPatchUrlThePhaseStaysNoneAndTheGameStartsAtOnce) {
  Settings(kNoPatchSettings);
  GamePresent();
  Open();
  EXPECT_EQ(state().phase, PatchPhase::kNone);
  EXPECT_TRUE(services_.manifestFetches.empty());
  EXPECT_EQ(window_->timers.count(4), 1u);  // the notice feed still has its timer
  // No version file was written, and the dialog then shows the lowest version instead of an empty
  // text.
  EXPECT_EQ(state().clientVersionText, "1.0.0");

  dialog_->OnKey(platform::Key::kEnter);
  ASSERT_EQ(services_.processes.size(), 1u);
  EXPECT_EQ(services_.processes[0],
            (std::vector<std::string>{folder_.path() + "GameClient.exe", "/app_run"}));
  EXPECT_EQ(services_.processFolders[0], folder_.path());
  // A successful start closes the launcher with the OK result. The other ways of closing checked
  // here end with the cancel result, so the caller can tell them apart.
  EXPECT_TRUE(window_->ended);
  EXPECT_EQ(window_->result, platform::kDialogResultOk);
}

TEST_F(LauncherDlgTest, TimerFourRunsOnlyForTheNoticeFeedWhenBothAreOff) {
  Settings("[Notice]\r\nFeedUrl= \r\n[ClubWar]\r\nFeedUrl=off\r\n");
  // An empty feed setting means the built-in feed; a blank one too.
  Open();
  // No patch URL is set, so the timer cannot come from the periodic manifest check and must be
  // there for the notices.
  EXPECT_EQ(window_->timers.count(4), 1u);
}

// Answers every box with `answer` and keeps the requests.
class RecordedBoxes {
 public:
  // The lambda keeps `this`, so the object must stay where it was built for as long as the handler
  // is installed.
  explicit RecordedBoxes(platform::MessageBoxAnswer answer)
      : handler_([this, answer](const platform::MessageBoxRequest& request) {
          requests.push_back(request);
          return answer;
        }) {}
  std::vector<platform::MessageBoxRequest> requests;

 private:
  // Declared after `requests`, so it is destroyed first and the handler cannot write into a vector
  // that is already gone.
  platform::ScopedMessageBoxHandler handler_;
};

TEST_F(LauncherDlgTest, ClosingDuringARunAsksFirst) {
  Settings(std::string(kPatchSettings) + "");
  testing::WriteTestFile(folder_.path(), "param.ini",
                         "[ETC OPTION]\r\nClientWindowTitle=Miren\r\n");
  Open();
  state().phase = PatchPhase::kUpdating;
  {
    RecordedBoxes boxes(platform::MessageBoxAnswer::kNo);
    dialog_->OnKey(platform::Key::kEscape);
    ASSERT_EQ(boxes.requests.size(), 1u);
    EXPECT_EQ(boxes.requests[0].text, "An update is running. Close the launcher anyway?");
    EXPECT_EQ(boxes.requests[0].caption, "Miren");
    EXPECT_EQ(boxes.requests[0].buttons, platform::MessageBoxButtons::kYesNo);
    EXPECT_EQ(boxes.requests[0].owner, window_);
    EXPECT_FALSE(window_->ended);
    EXPECT_TRUE(services_.cancels.empty());
    EXPECT_FALSE(window_->timers.empty());
  }
  RecordedBoxes boxes(platform::MessageBoxAnswer::kYes);
  Click({1062, 34});  // the close button asks the same
  EXPECT_EQ(boxes.requests.size(), 1u);
  // The run is told at once; the window ends (and hides) before anyone waits
  // for the run to wind down.
  EXPECT_EQ(services_.cancels, (std::vector<std::uint32_t>{0}));
  EXPECT_TRUE(window_->ended);
  EXPECT_EQ(window_->result, platform::kDialogResultCancel);
  EXPECT_TRUE(window_->timers.empty());
  EXPECT_EQ(dialog_->RunModal(), platform::kDialogResultCancel);
  EXPECT_EQ(services_.cancels, (std::vector<std::uint32_t>{0, 3000}));
}

TEST_F(LauncherDlgTest, TheCloseButtonEndsWithoutTheGameAndWithoutAsking) {
  Settings(kNoPatchSettings);
  GamePresent();
  Open();
  // Answering No would keep the window open if the question were asked, so an ended window also
  // proves that no box appeared.
  RecordedBoxes boxes(platform::MessageBoxAnswer::kNo);
  Click({1062, 34});
  EXPECT_TRUE(boxes.requests.empty());
  EXPECT_TRUE(window_->ended);
  EXPECT_EQ(window_->result, platform::kDialogResultCancel);
  EXPECT_TRUE(services_.processes.empty());
}

TEST_F(LauncherDlgTest, EnterStartsTheGameOnlyWhenItCanBeLaunched) {
  Settings(kPatchSettings);
  GamePresent();
  Open();
  for (PatchPhase phase : {PatchPhase::kChecking, PatchPhase::kUpdateAvailable,
                           PatchPhase::kUpdating, PatchPhase::kFailed}) {
    // The calls of the blocked phases add up, and the one check after the maintenance cases covers
    // them all.
    state().phase = phase;
    dialog_->OnOK();
  }
  state().phase = PatchPhase::kReady;
  // Maintenance can come from the local settings or from the last manifest, and either one blocks
  // the start even in kReady. The manifest's flag is tried with haveManifest set, as after a
  // successful fetch.
  state().settings.maintenance = true;
  dialog_->OnOK();
  state().settings.maintenance = false;
  state().haveManifest = true;
  state().lastManifest.maintenance = true;
  dialog_->OnOK();
  EXPECT_TRUE(services_.processes.empty());
  EXPECT_FALSE(window_->ended);
  state().lastManifest.maintenance = false;
  for (PatchPhase phase : {PatchPhase::kOffline, PatchPhase::kReady}) {
    // The fake window keeps its ended flag, so it is reset by hand to show that each phase closes
    // the window by itself.
    window_->ended = false;
    state().phase = phase;
    dialog_->OnOK();
    EXPECT_TRUE(window_->ended);
  }
  EXPECT_EQ(services_.processes.size(), 2u);
}

TEST_F(LauncherDlgTest, AGameThatCannotStartShowsTheErrorAndTheWindowStays) {
  Settings(kNoPatchSettings);
  testing::WriteTestFile(folder_.path(), "param.ini",
                         "[ETC OPTION]\r\nClientWindowTitle=Miren\r\n");
  GamePresent("MZ\x90\0binary");
  Open();
  services_.nextStart = {false, 2, false};
  RecordedBoxes boxes(platform::MessageBoxAnswer::kOk);
  Click(kMainButton);
  ASSERT_EQ(services_.processes.size(), 1u);
  // A Windows program starts through wine where the system cannot run it itself.
  std::vector<std::string> expected = {folder_.path() + "GameClient.exe", "/app_run"};
  if (!platform::RunsWindowsPrograms()) expected.insert(expected.begin(), "wine");
  EXPECT_EQ(services_.processes[0], expected);
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(boxes.requests[0].text,
            "Cannot start GameClient.exe: " + platform::SystemErrorText(2) + " (error 2).");
  EXPECT_EQ(boxes.requests[0].caption, "Miren");
  EXPECT_EQ(boxes.requests[0].icon, platform::MessageBoxIcon::kError);
  EXPECT_FALSE(window_->ended);
  EXPECT_EQ(state().phase, PatchPhase::kNone);
}

TEST_F(LauncherDlgTest, WorkerMessagesUpdateTheState) {
  Settings(kNoPatchSettings + std::string("[Discord]\r\nServerId=42\r\n"));
  Open();
  EXPECT_EQ(FindHitItem(state(), HitKind::kLinkRow), -1);

  dialog_->OnMessage({kMsgServerProbe, 1, nullptr});
  EXPECT_EQ(state().loginServer.reachability, 1);
  EXPECT_FALSE(state().loginServer.probeRunning);

  auto widget = std::make_unique<DiscordWidget>();
  widget->presenceCount = 17;
  widget->invite = "https://discord.example/adopted";
  widget->guildName = "Guild";
  widget->members.push_back({"ann", "online", "", {}});
  dialog_->OnMessage({kMsgDiscordWidget, 0, std::move(widget)});
  EXPECT_EQ(state().discord.presenceCount, 17);
  EXPECT_EQ(state().discord.members.size(), 1u);
  EXPECT_EQ(state().settings.discordInviteUrl, "https://discord.example/adopted");
  // The adopted invite made a social icon.
  const int icon = FindHitItem(state(), HitKind::kLinkRow);
  ASSERT_GE(icon, 0);
  EXPECT_EQ(state().hitItems[static_cast<size_t>(icon)].label, "Discord");

  auto notices = std::make_unique<NoticeList>();
  notices->items.push_back({u"info", u"One", u"", "https://miren.example/1"});
  notices->items.push_back({u"info", u"Two", u"", ""});
  dialog_->OnMessage({kMsgNoticeFeed, 1, std::move(notices)});
  EXPECT_EQ(state().feedNotices.size(), 2u);
  EXPECT_EQ(FindHitItem(state(), HitKind::kLinkRow, 1),
            FindHitItem(state(), HitKind::kLinkRow) + 1);
  dialog_->OnMessage({kMsgNoticeFeed, 0, nullptr});  // a failure keeps the notices
  dialog_->OnMessage({kMsgNoticeFeed, 0, std::make_unique<NoticeList>()});
  EXPECT_EQ(state().feedNotices.size(), 2u);

  state().clubWar.fetchRunning = true;
  auto schedule = std::make_unique<ClubWarSchedule>();
  schedule->hasNext = true;
  schedule->nextStart = 2000;
  schedule->serverNow = 1000;
  dialog_->OnMessage({kMsgClubWarSchedule, 1, std::move(schedule)});
  EXPECT_FALSE(state().clubWar.fetchRunning);
  EXPECT_EQ(state().clubWar.fetchState, 1);
  EXPECT_EQ(state().clubWar.receiptTick, services_.tick);
  dialog_->OnMessage({kMsgClubWarSchedule, 0, nullptr});
  EXPECT_EQ(state().clubWar.fetchState, 2);
  EXPECT_TRUE(state().clubWar.haveData);

  auto progress = std::make_unique<PatchProgress>();
  progress->name = "data\\a.pak";
  progress->index = 3;
  progress->total = 9;
  progress->bytesDone = 100;
  progress->bytesTotal = 900;
  window_->invalidated.clear();
  dialog_->OnMessage({kMsgPatchProgress, 0, std::move(progress)});
  EXPECT_EQ(state().progress.path, "data\\a.pak");
  EXPECT_EQ(state().progress.fileIndex, 3);
  EXPECT_EQ(state().progress.bytesTotal, 900u);
  EXPECT_FALSE(state().progress.checking);
  EXPECT_EQ(window_->invalidated,
            (std::vector<Rect>{RepaintArea(DefaultWindowLayout(), PanelId::kUpdateBar)}));
}

TEST_F(LauncherDlgTest, TimersRepaintOnlyTheirAreas) {
  Settings(kNoPatchSettings);
  GamePresent();
  Open();
  window_->invalidated.clear();
  dialog_->OnTimer(kTimerButtonAnimation);
  EXPECT_EQ(window_->invalidated, (std::vector<Rect>{{820, 572, 1088, 680}}));
  window_->invalidated.clear();
  window_->minimized = true;
  dialog_->OnTimer(kTimerButtonAnimation);
  window_->minimized = false;
  state().discordPanelOpen = true;
  dialog_->OnTimer(kTimerButtonAnimation);
  state().discordPanelOpen = false;
  state().phase = PatchPhase::kChecking;  // cannot launch
  dialog_->OnTimer(kTimerButtonAnimation);
  EXPECT_TRUE(window_->invalidated.empty());

  state().phase = PatchPhase::kUpdating;
  state().progress.checking = false;
  dialog_->OnTimer(kTimerClubWarClock);
  EXPECT_EQ(window_->invalidated,
            (std::vector<Rect>{RepaintArea(DefaultWindowLayout(), PanelId::kUpdateBar)}));
  window_->invalidated.clear();
  state().progress.checking = true;
  dialog_->OnTimer(kTimerClubWarClock);
  EXPECT_TRUE(window_->invalidated.empty());
}

TEST_F(LauncherDlgTest, TimersRepaintWhereTheLayoutPutsTheirPanels) {
  Settings(kNoPatchSettings);
  GamePresent();
  Open();
  auto move = [this](PanelId id) {
    Rect& r = state().layout[static_cast<std::size_t>(id)].rect;
    r = {r.left - 40, r.top + 12, r.right - 40, r.bottom + 12};
    return r;
  };
  const Rect button = move(PanelId::kMainButton);
  const Rect bar = move(PanelId::kUpdateBar);
  window_->invalidated.clear();
  dialog_->OnTimer(kTimerButtonAnimation);
  EXPECT_EQ(window_->invalidated, (std::vector<Rect>{button.Inflated(16)}));
  window_->invalidated.clear();
  state().phase = PatchPhase::kUpdating;
  state().progress.checking = false;
  dialog_->OnTimer(kTimerClubWarClock);
  EXPECT_EQ(window_->invalidated, (std::vector<Rect>{bar}));
}

TEST_F(LauncherDlgTest, TheClubWarClockFetchesEarlyOnceTheStartHasPassed) {
  Settings("[Notice]\r\nFeedUrl=off\r\n[ClubWar]\r\nFeedUrl=http://127.0.0.1:9/cw\r\n");
  Open();
  EXPECT_EQ(services_.clubWarFetches, 1);
  EXPECT_EQ(window_->timers.count(kTimerClubWarFetch), 1u);
  auto schedule = std::make_unique<ClubWarSchedule>();
  schedule->hasNext = true;
  schedule->serverNow = 1'000'000;
  // The start is 1'010'000 - 1'000'000 = 10 seconds after the server's time at arrival. At 5
  // seconds on the clock it is still ahead and nothing is fetched.
  schedule->nextStart = 1'010'000;
  dialog_->OnMessage({kMsgClubWarSchedule, 1, std::move(schedule)});
  services_.tick += 5'000;
  dialog_->OnTimer(kTimerClubWarClock);
  EXPECT_EQ(services_.clubWarFetches, 1);
  // Now 36 seconds have passed in all, which is 26 past the start and more than 30 since the fetch
  // at opening. Both conditions hold, so the clock fetches without waiting for the fetch timer.
  services_.tick += 31'000;  // past the start and 30 s after the last fetch began
  dialog_->OnTimer(kTimerClubWarClock);
  EXPECT_EQ(services_.clubWarFetches, 2);
  // The fetch just started is still running, so the regular timer must not add another.
  dialog_->OnTimer(kTimerClubWarFetch);  // one runs already
  EXPECT_EQ(services_.clubWarFetches, 2);
}

TEST_F(LauncherDlgTest, SnapshotModeNeverPatchesAndEndsAfterItsDelay) {
  Settings(kPatchSettings);
  dialog_.reset();
  // Built by hand because the snapshot folder has to be set between construction and Create, which
  // Open does in one go.
  dialog_ =
      std::make_unique<CLauncherDlg>(folder_.path(), services_, LauncherDlgHooks{},
                                     [this](platform::WindowHandler& handler,
                                            const platform::WindowOptions& options, std::string*) {
                                       auto window = std::make_unique<FakeWindow>(handler, options);
                                       window_ = window.get();
                                       return window;
                                     });
  dialog_->SetSnapshotFolder(folder_.path() + "shots\\");
  ASSERT_TRUE(dialog_->Create(nullptr));
  EXPECT_TRUE(services_.manifestFetches.empty());
  // Snapshot mode empties the patch URL that the settings gave, so the periodic check has no
  // server to ask either.
  EXPECT_EQ(state().settings.patchBaseUrl, "");
  EXPECT_EQ(state().phase, PatchPhase::kNone);  // not left waiting for a check
  // Far outside the visible screen, so the window can be painted without appearing.
  EXPECT_EQ(window_->position, (Point{-32000, -32000}));
  EXPECT_EQ(window_->timers.at(kTimerSnapshot), 6000u);
  dialog_->OnTimer(kTimerSnapshot);
  // The timer is removed when it fires, so the snapshots run once. The hook is empty here, and the
  // window simply ends.
  EXPECT_EQ(window_->timers.count(kTimerSnapshot), 0u);
  EXPECT_TRUE(window_->ended);
}

TEST_F(LauncherDlgTest, PaintingGoesThroughTheHookWithTheTick) {
  Settings(kNoPatchSettings);
  std::vector<Rect> painted;
  std::uint64_t paintedTick = 0;
  LauncherDlgHooks hooks;
  hooks.paint = [&](const LauncherWindowState&, platform::Bitmap& frame, const Rect& area,
                    std::uint64_t tick) {
    EXPECT_EQ(frame.width(), 1100);
    painted.push_back(area);
    paintedTick = tick;
  };
  CLauncherDlg dialog(folder_.path(), services_, hooks,
                      [this](platform::WindowHandler& handler,
                             const platform::WindowOptions& options, std::string*) {
                        auto window = std::make_unique<FakeWindow>(handler, options);
                        window_ = window.get();
                        return window;
                      });
  ASSERT_TRUE(dialog.Create(nullptr));
  window_->invalidated = {RepaintArea(DefaultWindowLayout(), PanelId::kBanner)};
  window_->PaintInvalidated();
  EXPECT_EQ(painted, (std::vector<Rect>{RepaintArea(DefaultWindowLayout(), PanelId::kBanner)}));
  EXPECT_EQ(paintedTick, services_.tick);
}

// When the opener returns null, Create has to stop before it starts workers or sets timers,
// because both need the window. The opener's reason is passed on unchanged.
TEST_F(LauncherDlgTest, NoWindowMeansNoInitialisation) {
  CLauncherDlg dialog(folder_.path(), services_, {},
                      [](platform::WindowHandler&, const platform::WindowOptions&,
                         std::string* error) -> std::unique_ptr<platform::Window> {
                        *error = "no display";
                        return nullptr;
                      });
  std::string error;
  EXPECT_FALSE(dialog.Create(&error));
  EXPECT_EQ(error, "no display");
  EXPECT_EQ(services_.probes, 0);
  // Running a dialog without a window is allowed and returns the cancel result at once.
  EXPECT_EQ(dialog.RunModal(), platform::kDialogResultCancel);
}

}  // namespace
}  // namespace miren
