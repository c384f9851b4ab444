#include "ui/main/launcher_dlg.h"

#include <gtest/gtest.h>

#include <optional>

#include "patch/local_state.h"
#include "patch/manifest_fetch.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/system_error.h"
#include "services/notice_feed.h"
#include "tests/support/fake_window.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "ui/main/hit_items.h"
#include "ui/main/window_rules.h"

namespace miren {
namespace {

using platform::MouseButton;
using platform::Point;
using platform::Rect;
using testing::FakeWindow;

// Starts nothing: records what the window asked for.
class FakeServices final : public LauncherServices {
 public:
  std::uint64_t Tick() override { return tick; }
  std::string ExecutablePath() override { return executable; }
  void StartManifestFetch(std::shared_ptr<MessageTarget>, const std::string& url,
                          const ManifestTrust& trust) override {
    manifestFetches.push_back(url);
    fetchTrust = trust;
  }
  void StartPatchRun(std::shared_ptr<MessageTarget>, const std::string&, const std::string& folder,
                     const PatchManifest& manifest, bool fullCheck, std::int32_t) override {
    patchRuns.push_back(fullCheck);
    runFolder = folder;
    runVersion = manifest.version;
  }
  bool CancelPatchRun(std::uint32_t timeoutMs) override {
    cancels.push_back(timeoutMs);
    return true;
  }
  void StartServerProbe(ServerProbeState* state, std::shared_ptr<MessageTarget>, const std::string&,
                        int) override {
    if (state->probeRunning) return;
    state->probeRunning = true;
    ++probes;
  }
  void StartDiscordFetch(DiscordState* state, std::shared_ptr<MessageTarget>,
                         const std::string& id) override {
    if (state->fetchRunning || id.empty()) return;
    state->fetchRunning = true;
    ++discordFetches;
  }
  void StartNoticeFetch(std::shared_ptr<MessageTarget>, const std::string&) override {
    ++noticeFetches;
  }
  void StartClubWarFetch(ClubWarState* state, std::shared_ptr<MessageTarget>,
                         std::uint64_t now) override {
    if (state->fetchRunning) return;
    MarkClubWarFetchStarted(state, now);
    ++clubWarFetches;
  }
  void OpenLink(const std::string& link) override { links.push_back(link); }
  void OpenFile(const std::string& path) override { files.push_back(path); }
  platform::ProcessStart StartProcess(const std::vector<std::string>& argv,
                                      const std::string& folder) override {
    processes.push_back(argv);
    processFolders.push_back(folder);
    return nextStart;
  }

  std::uint64_t tick = 5'000'000;
  std::string executable;
  std::vector<std::string> manifestFetches;
  ManifestTrust fetchTrust;
  std::vector<bool> patchRuns;  // the full-check flag of each
  std::string runFolder;
  std::int32_t runVersion = 0;
  std::vector<std::uint32_t> cancels;
  int probes = 0;
  int discordFetches = 0;
  int noticeFetches = 0;
  int clubWarFetches = 0;
  std::vector<std::string> links;
  std::vector<std::string> files;
  std::vector<std::vector<std::string>> processes;
  std::vector<std::string> processFolders;
  platform::ProcessStart nextStart{true, 0, false};
};

constexpr char kPatchSettings[] =
    "[Patch]\r\nUrl=http://127.0.0.1:9/patch\r\n"
    "[Notice]\r\nFeedUrl=off\r\n[ClubWar]\r\nFeedUrl=off\r\n";
constexpr char kNoPatchSettings[] = "[Notice]\r\nFeedUrl=off\r\n[ClubWar]\r\nFeedUrl=off\r\n";

constexpr Point kMainButton{954, 626};
constexpr Point kCheckButton{798, 626};

Message ManifestMessage(bool ok, std::int32_t version, bool removal = false,
                        bool maintenance = false) {
  auto record = std::make_unique<FetchedManifest>();
  record->manifest.version = version;
  record->manifest.maintenance = maintenance;
  if (removal) record->manifest.pruneList.push_back("data\\old");
  Message message;
  message.id = kMsgManifestFetched;
  message.wParam = ok ? 1 : 0;
  message.record = std::move(record);
  return message;
}

Message RunMessage(bool ok, std::int32_t version, std::int32_t downloaded = 0,
                   std::int32_t pruned = 0, std::string error = "") {
  auto record = std::make_unique<PatchResult>();
  record->version = version;
  record->downloaded = downloaded;
  record->pruned = pruned;
  record->error = std::move(error);
  Message message;
  message.id = kMsgPatchFinished;
  message.wParam = ok ? 1 : 0;
  message.record = std::move(record);
  return message;
}

class LauncherDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named as on Windows, where "Launcher" would take the name of the
    // "launcher" folder (names there ignore case).
    services_.executable = folder_.Native("Launcher.exe");
    testing::WriteTestFile(folder_.path(), "Launcher.exe", "launcher");
  }

  void Settings(const std::string& ini) {
    testing::WriteTestFile(folder_.path(), "launcher/launcher.ini", ini);
  }
  void GamePresent(const std::string& contents = "#!/bin/sh\n") {
    testing::WriteTestFile(folder_.path(), "GameClient.exe", contents);
  }

  CLauncherDlg& Open() {
    dialog_ = std::make_unique<CLauncherDlg>(
        folder_.path(), services_, LauncherDlgHooks{},
        [this](platform::WindowHandler& handler, const platform::WindowOptions& options,
               std::string*) {
          auto window = std::make_unique<FakeWindow>(handler, options);
          window_ = window.get();
          return window;
        });
    std::string error;
    EXPECT_TRUE(dialog_->Create(&error)) << error;
    return *dialog_;
  }

  void Click(Point point) {
    dialog_->OnButtonDown(MouseButton::kLeft, point);
    dialog_->OnButtonUp(MouseButton::kLeft, point);
  }

  LauncherWindowState& state() { return dialog_->state(); }

  testing::ScopedTempDir folder_;
  FakeServices services_;
  std::unique_ptr<CLauncherDlg> dialog_;
  FakeWindow* window_ = nullptr;
};

TEST_F(LauncherDlgTest, InitialisationShapesTheWindowAndStartsTheWorkersAndTimers) {
  Settings(std::string(kPatchSettings) + "[Discord]\r\nServerId=1234\r\n");
  testing::WriteTestFile(folder_.path(), "param.ini",
                         "[ETC OPTION]\r\nClientWindowTitle=Miren\r\n");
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
  EXPECT_EQ(state().clientVersionText, "1.0.10");
  EXPECT_EQ(state().phase, PatchPhase::kChecking);
  EXPECT_EQ(services_.manifestFetches, (std::vector<std::string>{"http://127.0.0.1:9/patch"}));
  EXPECT_EQ(services_.probes, 1);
  EXPECT_EQ(services_.discordFetches, 1);
  EXPECT_EQ(services_.noticeFetches, 1);
  EXPECT_EQ(services_.clubWarFetches, 0);  // "off" is no feed URL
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
  EXPECT_EQ(state().clientVersionText, "1.0.0");

  dialog_->OnKey(platform::Key::kEnter);
  ASSERT_EQ(services_.processes.size(), 1u);
  EXPECT_EQ(services_.processes[0],
            (std::vector<std::string>{folder_.path() + "GameClient.exe", "/app_run"}));
  EXPECT_EQ(services_.processFolders[0], folder_.path());
  EXPECT_TRUE(window_->ended);
  EXPECT_EQ(window_->result, platform::kDialogResultOk);
}

TEST_F(LauncherDlgTest, TimerFourRunsOnlyForTheNoticeFeedWhenBothAreOff) {
  Settings("[Notice]\r\nFeedUrl= \r\n[ClubWar]\r\nFeedUrl=off\r\n");
  // An empty feed setting means the built-in feed; a blank one too.
  Open();
  EXPECT_EQ(window_->timers.count(4), 1u);
}

enum class Event {
  kManifestOk,
  kManifestFailed,
  kRunOk,
  kRunFailed,
  kMainButton,
  kCheckButton,
  kTimer4
};

struct PhaseCase {
  const char* name = "";
  std::int32_t installed = 10;
  bool game = true;
  std::int32_t pruned = 0;
  PatchPhase from = PatchPhase::kChecking;
  bool haveManifest = false;
  bool fullCheckPending = false;
  bool lastRunFullCheck = false;
  Event event = Event::kManifestOk;
  std::int32_t serverVersion = 10;
  bool removal = false;
  PatchPhase to = PatchPhase::kReady;
  std::vector<bool> runs = {};  // runs started, by their full-check flag
  int fetches = 0;              // manifest checks started
  const char* status = "";
};

TEST_F(LauncherDlgTest, PhaseTransitions) {
  using P = PatchPhase;
  const PhaseCase cases[] = {
      {.name = "newer on the server", .serverVersion = 11, .to = P::kUpdating, .runs = {false}},
      {.name = "newer while offline",
       .from = P::kOffline,
       .serverVersion = 11,
       .to = P::kUpdating,
       .runs = {false}},
      {.name = "newer after a failure",
       .from = P::kFailed,
       .haveManifest = true,
       .serverVersion = 11,
       .to = P::kUpdating,
       .runs = {false}},
      {.name = "newer while ready",
       .from = P::kReady,
       .haveManifest = true,
       .serverVersion = 11,
       .to = P::kUpdating,
       .runs = {false}},
      {.name = "game missing",
       .game = false,
       .serverVersion = 10,
       .to = P::kUpdating,
       .runs = {false}},
      {.name = "up to date", .to = P::kReady},
      {.name = "up to date while offline", .from = P::kOffline, .to = P::kReady},
      {.name = "installed above the server",
       .installed = 12,
       .serverVersion = 10,
       .removal = true,
       .to = P::kReady},
      {.name = "failure stays on screen",
       .from = P::kFailed,
       .haveManifest = true,
       .to = P::kFailed},
      {.name = "failure without the game updates",
       .game = false,
       .from = P::kFailed,
       .haveManifest = true,
       .to = P::kUpdating,
       .runs = {false}},
      {.name = "pending full check",
       .from = P::kChecking,
       .fullCheckPending = true,
       .to = P::kUpdating,
       .runs = {true}},
      {.name = "pending removal",
       .pruned = 9,
       .removal = true,
       .to = P::kUpdating,
       .runs = {false}},
      {.name = "removal already done", .pruned = 10, .removal = true, .to = P::kReady},
      {.name = "manifest during a run",
       .from = P::kUpdating,
       .serverVersion = 11,
       .to = P::kUpdating},
      {.name = "first fetch fails", .event = Event::kManifestFailed, .to = P::kOffline},
      {.name = "failed fetch keeps a known phase",
       .from = P::kReady,
       .haveManifest = true,
       .event = Event::kManifestFailed,
       .to = P::kReady},
      {.name = "requested check cannot reach",
       .from = P::kReady,
       .haveManifest = true,
       .fullCheckPending = true,
       .event = Event::kManifestFailed,
       .to = P::kFailed,
       .status = "Cannot reach the update server."},
      {.name = "run succeeds",
       .from = P::kUpdating,
       .event = Event::kRunOk,
       .to = P::kReady,
       .status = "All game files are OK."},
      {.name = "run fails",
       .from = P::kUpdating,
       .event = Event::kRunFailed,
       .to = P::kFailed,
       .status = "disk full"},
      {.name = "UPDATE clicked",
       .from = P::kUpdateAvailable,
       .haveManifest = true,
       .event = Event::kMainButton,
       .to = P::kUpdating,
       .runs = {false}},
      {.name = "RETRY repeats a full check",
       .from = P::kFailed,
       .haveManifest = true,
       .lastRunFullCheck = true,
       .event = Event::kMainButton,
       .to = P::kUpdating,
       .runs = {true}},
      {.name = "RETRY without a manifest fetches first",
       .from = P::kFailed,
       .lastRunFullCheck = true,
       .event = Event::kMainButton,
       .to = P::kChecking,
       .fetches = 1},
      {.name = "PLAY without the game is inert",
       .game = false,
       .from = P::kReady,
       .haveManifest = true,
       .event = Event::kMainButton,
       .to = P::kReady},
      // The server may have changed since (a maintenance that ended).
      {.name = "Check while ready fetches the manifest again",
       .from = P::kReady,
       .haveManifest = true,
       .event = Event::kCheckButton,
       .to = P::kChecking,
       .fetches = 1},
      {.name = "Check while offline fetches first",
       .from = P::kOffline,
       .event = Event::kCheckButton,
       .to = P::kChecking,
       .fetches = 1},
      {.name = "Check is inert while checking",
       .from = P::kChecking,
       .event = Event::kCheckButton,
       .to = P::kChecking},
      {.name = "the main button is inert during a run",
       .from = P::kUpdating,
       .haveManifest = true,
       .event = Event::kMainButton,
       .to = P::kUpdating},
      {.name = "Check is inert during a run",
       .from = P::kUpdating,
       .event = Event::kCheckButton,
       .to = P::kUpdating},
      {.name = "periodic check keeps ready",
       .from = P::kReady,
       .haveManifest = true,
       .event = Event::kTimer4,
       .to = P::kReady,
       .fetches = 1},
      {.name = "periodic check while offline",
       .from = P::kOffline,
       .event = Event::kTimer4,
       .to = P::kChecking,
       .fetches = 1},
      {.name = "no periodic check after a failure",
       .from = P::kFailed,
       .haveManifest = true,
       .event = Event::kTimer4,
       .to = P::kFailed},
      {.name = "no periodic check during a run",
       .from = P::kUpdating,
       .event = Event::kTimer4,
       .to = P::kUpdating},
      {.name = "no periodic check while checking",
       .from = P::kChecking,
       .event = Event::kTimer4,
       .to = P::kChecking},
  };
  for (const PhaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScopedTempDir folder;
    testing::WriteTestFile(folder.path(), "launcher/launcher.ini", kPatchSettings);
    if (c.game) testing::WriteTestFile(folder.path(), "GameClient.exe", "#!/bin/sh\n");
    WriteLocalVersion(folder.path(), c.installed);
    if (c.pruned > 0) WritePrunedVersion(folder.path(), c.pruned);
    FakeServices services;
    FakeWindow* window = nullptr;
    CLauncherDlg dialog(folder.path(), services, {},
                        [&window](platform::WindowHandler& handler,
                                  const platform::WindowOptions& options, std::string*) {
                          auto made = std::make_unique<FakeWindow>(handler, options);
                          window = made.get();
                          return made;
                        });
    ASSERT_TRUE(dialog.Create(nullptr));
    LauncherWindowState& s = dialog.state();
    s.phase = c.from;
    s.haveManifest = c.haveManifest;
    if (c.haveManifest) s.lastManifest.version = c.installed;
    s.fullCheckPending = c.fullCheckPending;
    s.lastRunFullCheck = c.lastRunFullCheck;
    services.manifestFetches.clear();
    switch (c.event) {
      case Event::kManifestOk:
        dialog.OnMessage(ManifestMessage(true, c.serverVersion, c.removal));
        break;
      case Event::kManifestFailed:
        dialog.OnMessage(ManifestMessage(false, 0));
        break;
      case Event::kRunOk:
        dialog.OnMessage(RunMessage(true, c.installed));
        break;
      case Event::kRunFailed:
        dialog.OnMessage(RunMessage(false, 0, 0, 0, "disk full"));
        break;
      case Event::kMainButton:
        dialog.OnButtonDown(MouseButton::kLeft, kMainButton);
        dialog.OnButtonUp(MouseButton::kLeft, kMainButton);
        break;
      case Event::kCheckButton:
        dialog.OnButtonDown(MouseButton::kLeft, kCheckButton);
        dialog.OnButtonUp(MouseButton::kLeft, kCheckButton);
        break;
      case Event::kTimer4:
        dialog.OnTimer(kTimerPatchAndNotices);
        break;
    }
    EXPECT_EQ(static_cast<int>(s.phase), static_cast<int>(c.to));
    EXPECT_EQ(services.patchRuns, c.runs);
    EXPECT_EQ(static_cast<int>(services.manifestFetches.size()), c.fetches);
    EXPECT_EQ(s.statusText, c.status);
    EXPECT_TRUE(services.processes.empty());
    EXPECT_FALSE(window->ended);
  }
}

TEST_F(LauncherDlgTest, ARunStartsFromTheGameFolderWithTheLastManifestAndAFreshProgress) {
  Settings(kPatchSettings);
  Open();
  state().progress.path = "old\\file";
  state().progress.checking = false;
  state().statusText = "old text";
  dialog_->OnMessage(ManifestMessage(true, 3));
  EXPECT_EQ(state().phase, PatchPhase::kUpdating);
  EXPECT_EQ(services_.runFolder, folder_.path());
  EXPECT_EQ(services_.runVersion, 3);
  EXPECT_EQ(state().progress.path, "");
  EXPECT_TRUE(state().progress.checking);
  EXPECT_EQ(state().statusText, "");
  EXPECT_FALSE(state().lastRunFullCheck);
}

TEST_F(LauncherDlgTest, ARefusedManifestFailsWithItsReasonAndIsNeverRun) {
  Settings(
      "[Patch]\r\nUrl=http://127.0.0.1:9/patch\r\nPublicKey = KEY1 KEY2 \r\n"
      "[Notice]\r\nFeedUrl=off\r\n[ClubWar]\r\nFeedUrl=off\r\n");
  GamePresent();
  Open();
  ASSERT_EQ(services_.manifestFetches.size(), 1u);
  EXPECT_EQ(services_.fetchTrust.publicKeys, "KEY1 KEY2");
  EXPECT_EQ(services_.fetchTrust.gameFolder, folder_.path());
  dialog_->OnMessage(ManifestMessage(true, 3));  // a manifest the window held
  dialog_->OnMessage(RunMessage(true, 3));
  ASSERT_EQ(services_.patchRuns.size(), 1u);
  for (const char* refusal : {"manifest signature invalid", "manifest older than installed version",
                              "manifest expired"}) {
    SCOPED_TRACE(refusal);
    Message message = ManifestMessage(false, 0);
    static_cast<FetchedManifest&>(*message.record).refusal = refusal;
    dialog_->OnMessage(std::move(message));
    EXPECT_EQ(state().phase, PatchPhase::kFailed);
    EXPECT_EQ(state().statusText, refusal);
    EXPECT_FALSE(state().haveManifest);
    // Retrying fetches again instead of running the manifest held before.
    Click(kMainButton);
    EXPECT_EQ(services_.patchRuns.size(), 1u);
    EXPECT_EQ(state().phase, PatchPhase::kChecking);
  }
}

TEST_F(LauncherDlgTest, StatusTextsOfAFinishedRun) {
  struct Case {
    std::int32_t installed, version, downloaded, pruned;
    const char* text;
  };
  const Case cases[] = {
      {5, 6, 4, 0, "Updated to v1.0.5."},
      // The removals in their short form, so the text keeps to two lines.
      {5, 12, 0, 1, "Updated to v2.0.0. 1 removed."},
      {6, 6, 1, 1, "Done: 1 updated, 1 removed."},
      {6, 6, 3, 0, "Done: 3 files updated."},
      {6, 6, 0, 0, "All game files are OK."},
      {6, 6, 0, 2, "All game files are OK. 2 removed."},
      {7, 6, 2, 0, "Done: 2 files updated."},
  };
  Settings(kPatchSettings);
  GamePresent();
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    state().installedVersion = c.installed;
    state().phase = PatchPhase::kUpdating;
    dialog_->OnMessage(RunMessage(true, c.version, c.downloaded, c.pruned));
    EXPECT_EQ(state().statusText, c.text);
    EXPECT_EQ(state().installedVersion, c.version);
    EXPECT_EQ(state().clientVersionText, FormatVersion(c.version));
    EXPECT_EQ(state().phase, PatchPhase::kReady);
  }
}

// Keeps the lines it is given.
class RecordingLog final : public Log {
 public:
  void Write(std::string_view line) override { lines.emplace_back(line); }
  bool Has(std::string_view text) const {
    for (const std::string& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> lines;
};

TEST_F(LauncherDlgTest, AStatusTextGoesWithItsPhase) {
  Settings(kPatchSettings);
  GamePresent();
  WriteLocalVersion(folder_.path(), 10);
  Open();
  dialog_->OnMessage(ManifestMessage(false, 0));  // the first fetch fails
  Click(kCheckButton);
  dialog_->OnMessage(ManifestMessage(false, 0));
  ASSERT_EQ(state().phase, PatchPhase::kFailed);
  EXPECT_EQ(state().statusText, "Cannot reach the update server.");
  EXPECT_EQ(state().statusFailure, FailureKind::kServerUnreachable);
  Click(kMainButton);  // RETRY
  EXPECT_EQ(state().phase, PatchPhase::kChecking);
  dialog_->OnMessage(ManifestMessage(true, 10));
  EXPECT_EQ(state().phase, PatchPhase::kReady);
  EXPECT_EQ(state().statusText, "");
  EXPECT_EQ(state().statusFailure, FailureKind::kNone);
}

TEST_F(LauncherDlgTest, AFailureKeepsItsKindAndItsDetailIsInTheLogAClickAway) {
  Settings(kPatchSettings);
  GamePresent();
  RecordingLog log;
  LauncherDlgHooks hooks;
  hooks.log = &log;
  dialog_ =
      std::make_unique<CLauncherDlg>(folder_.path(), services_, hooks,
                                     [this](platform::WindowHandler& handler,
                                            const platform::WindowOptions& options, std::string*) {
                                       auto window = std::make_unique<FakeWindow>(handler, options);
                                       window_ = window.get();
                                       return window;
                                     });
  ASSERT_TRUE(dialog_->Create(nullptr));
  EXPECT_TRUE(log.Has("patch server http://127.0.0.1:9/patch"));
  const Point status{600, 626};
  state().phase = PatchPhase::kReady;
  Click(status);  // nothing to show while nothing failed
  EXPECT_TRUE(services_.files.empty());

  state().phase = PatchPhase::kUpdating;
  Message run = RunMessage(false, 11, 0, 0, "disk full? /game/data/big.pak.part");
  static_cast<PatchResult*>(run.record.get())->failure = FailureKind::kDiskFull;
  dialog_->OnMessage(std::move(run));
  EXPECT_EQ(state().statusFailure, FailureKind::kDiskFull);
  EXPECT_TRUE(log.Has("update failed: disk full? /game/data/big.pak.part in "));
  Click(status);
  EXPECT_EQ(services_.files, (std::vector<std::string>{folder_.Native("launcher/launcher.log")}));
}

TEST_F(LauncherDlgTest, AFinishedRunReadsTheBrandItBrought) {
  Settings(kPatchSettings);
  GamePresent();
  Open();
  EXPECT_EQ(window_->caption, std::string(kDefaultGameTitle) + " - Launcher");
  // The first install brings the game's param.ini.
  testing::WriteTestFile(folder_.path(), "param.ini",
                         "[ETC OPTION]\r\nClientWindowTitle=Stormwatch\r\n");
  state().phase = PatchPhase::kUpdating;
  window_->invalidated.clear();
  dialog_->OnMessage(RunMessage(true, 4, 100));
  EXPECT_EQ(state().settings.gameTitle, "Stormwatch");
  EXPECT_EQ(window_->caption, "Stormwatch - Launcher");
  EXPECT_FALSE(window_->invalidated.empty());
}

TEST_F(LauncherDlgTest, ARunRetestsTheGameAndRestartsALauncherItReplaced) {
  Settings(kPatchSettings);
  Open();
  EXPECT_FALSE(state().gamePresent);
  state().phase = PatchPhase::kUpdating;
  GamePresent();
  testing::WriteTestFile(folder_.path(), "Launcher.exe.old", "replaced by the run");
  // The system now names the running file by the name it was moved to.
  const std::string launcher = services_.executable;
  services_.executable = folder_.Native("Launcher.exe.old");
  dialog_->OnMessage(RunMessage(true, 4, 1));
  EXPECT_TRUE(state().gamePresent);
  ASSERT_EQ(services_.processes.size(), 1u);
  EXPECT_EQ(services_.processes[0], (std::vector<std::string>{launcher}));
  EXPECT_EQ(services_.processFolders[0], folder_.path());
  EXPECT_TRUE(window_->ended);
  EXPECT_EQ(window_->result, platform::kDialogResultCancel);
}

TEST_F(LauncherDlgTest, AFailedRestartLeavesTheWindowOpenAndAFailedRunNeverRestarts) {
  Settings(kPatchSettings);
  GamePresent();
  Open();
  testing::WriteTestFile(folder_.path(), "Launcher.exe.old", "replaced by the run");
  state().phase = PatchPhase::kUpdating;
  dialog_->OnMessage(RunMessage(false, 0, 0, 0, "broken"));
  EXPECT_TRUE(services_.processes.empty());
  state().phase = PatchPhase::kUpdating;
  services_.nextStart = {false, 2, false};
  dialog_->OnMessage(RunMessage(true, 4));
  EXPECT_EQ(services_.processes.size(), 1u);
  EXPECT_FALSE(window_->ended);
  EXPECT_EQ(state().phase, PatchPhase::kReady);
}

// Answers every box with `answer` and keeps the requests.
class RecordedBoxes {
 public:
  explicit RecordedBoxes(platform::MessageBoxAnswer answer)
      : handler_([this, answer](const platform::MessageBoxRequest& request) {
          requests.push_back(request);
          return answer;
        }) {}
  std::vector<platform::MessageBoxRequest> requests;

 private:
  platform::ScopedMessageBoxHandler handler_;
};

// A settings line too long for the reader: the player sees the reader's
// warning in a box; snapshot mode, which nobody watches, only logs it.
TEST_F(LauncherDlgTest, ASettingsWarningIsABoxUnlessNobodyWatches) {
  for (const bool snapshot : {false, true}) {
    SCOPED_TRACE(snapshot ? "snapshot mode" : "window");
    Settings("; " + std::string(5000, '-') + "\r\n" + kNoPatchSettings);
    GamePresent();
    RecordingLog log;
    LauncherDlgHooks hooks;
    hooks.log = &log;
    dialog_ = std::make_unique<CLauncherDlg>(
        folder_.path(), services_, hooks,
        [this](platform::WindowHandler& handler, const platform::WindowOptions& options,
               std::string*) {
          auto window = std::make_unique<FakeWindow>(handler, options);
          window_ = window.get();
          return window;
        });
    if (snapshot) dialog_->SetSnapshotFolder(folder_.Native("shots"));
    RecordedBoxes boxes(platform::MessageBoxAnswer::kOk);
    ASSERT_TRUE(dialog_->Create(nullptr));
    const std::string warning =
        "CStringFile::m_pBuffer Not enough. File:" + folder_.Native("launcher/launcher.ini") +
        ", Line:1(Over Char Number:4096)";
    EXPECT_TRUE(log.Has("warning: " + warning));
    if (snapshot) {
      EXPECT_TRUE(boxes.requests.empty());
    } else {
      ASSERT_EQ(boxes.requests.size(), 1u);
      EXPECT_EQ(boxes.requests[0].text, warning);
      EXPECT_EQ(boxes.requests[0].caption, "Warning !");
      EXPECT_EQ(boxes.requests[0].buttons, platform::MessageBoxButtons::kOk);
      EXPECT_EQ(boxes.requests[0].icon, platform::MessageBoxIcon::kWarning);
    }
    dialog_.reset();
  }
}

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
    state().phase = phase;
    dialog_->OnOK();
  }
  state().phase = PatchPhase::kReady;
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

TEST_F(LauncherDlgTest, PressDragAndRelease) {
  Settings(kNoPatchSettings);
  GamePresent();
  Open();
  // Dragged off and released elsewhere: nothing.
  dialog_->OnButtonDown(MouseButton::kLeft, kMainButton);
  EXPECT_TRUE(window_->captured);
  EXPECT_EQ(state().pressed, FindHitItem(state(), HitKind::kMainButton));
  dialog_->OnMouseMove({600, 300});
  dialog_->OnButtonUp(MouseButton::kLeft, {600, 300});
  EXPECT_FALSE(window_->captured);
  EXPECT_EQ(state().pressed, -1);
  EXPECT_TRUE(services_.processes.empty());
  // Pressed on one item, released on another: nothing either.
  dialog_->OnButtonDown(MouseButton::kLeft, kMainButton);
  dialog_->OnButtonUp(MouseButton::kLeft, {1022, 34});
  EXPECT_FALSE(window_->minimized);
  EXPECT_TRUE(services_.processes.empty());
  // Dragged back onto it before the release: a click.
  dialog_->OnButtonDown(MouseButton::kLeft, kMainButton);
  dialog_->OnMouseMove({600, 300});
  dialog_->OnMouseLeave();
  EXPECT_EQ(state().hovered, -1);
  EXPECT_NE(state().pressed, -1);  // kept until the button goes up
  dialog_->OnMouseMove({900, 600});
  dialog_->OnButtonUp(MouseButton::kLeft, {900, 600});
  EXPECT_EQ(services_.processes.size(), 1u);
}

TEST_F(LauncherDlgTest, HoverCursorAndLeave) {
  Settings(kNoPatchSettings);
  GamePresent();
  Open();
  dialog_->OnMouseMove({1022, 34});
  EXPECT_EQ(window_->leaveRequests, 1);
  EXPECT_EQ(state().hovered, FindHitItem(state(), HitKind::kMinimize));
  EXPECT_EQ(dialog_->CursorAt({1022, 34}), platform::CursorShape::kHand);
  window_->invalidated.clear();
  dialog_->OnMouseMove({1023, 35});  // same item: no repaint
  EXPECT_TRUE(window_->invalidated.empty());
  EXPECT_EQ(window_->leaveRequests, 1);
  dialog_->OnMouseMove({600, 300});
  EXPECT_EQ(state().hovered, -1);
  EXPECT_EQ(dialog_->CursorAt({600, 300}), platform::CursorShape::kArrow);
  EXPECT_FALSE(window_->invalidated.empty());
  dialog_->OnMouseMove({1022, 34});
  dialog_->OnMouseLeave();
  EXPECT_EQ(state().hovered, -1);
  EXPECT_FALSE(state().trackingLeave);
  dialog_->OnMouseMove({1022, 34});
  EXPECT_EQ(window_->leaveRequests, 2);
  // With no links configured the tabs are inert.
  EXPECT_EQ(dialog_->CursorAt({40, 230}), platform::CursorShape::kArrow);
  Click({40, 230});
  EXPECT_TRUE(services_.links.empty());
  Click({1022, 34});
  EXPECT_TRUE(window_->minimized);
}

TEST_F(LauncherDlgTest, TheDragStripIsWhereAPressHitsNothing) {
  Settings(kNoPatchSettings + std::string("[Links]\r\nNews=https://miren.example/news\r\n"));
  Open();
  struct Case {
    Point point;
    bool drag;
  };
  const Case cases[] = {
      {{500, 30}, true},   {{500, 69}, true},   {{500, 70}, false}, {{40, 600}, true},
      {{83, 400}, true},   {{84, 400}, false},  {{40, 150}, true},  // Home is disabled
      {{40, 230}, false},                                           // News has a link
      {{1022, 34}, false}, {{600, 300}, false}, {{0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.point.x << ", " << c.point.y);
    EXPECT_EQ(dialog_->IsDragArea(c.point), c.drag);
  }
  state().discordPanelOpen = true;
  EXPECT_FALSE(dialog_->IsDragArea({500, 30}));
}

TEST_F(LauncherDlgTest, TheDiscordPanelTakesEveryClickWhileOpen) {
  Settings(kNoPatchSettings +
           std::string("[Discord]\r\nServerId=42\r\nInvite=https://discord.example/inv\r\n"
                       "[Links]\r\nNews=https://miren.example/news\r\n"));
  GamePresent();
  Open();
  EXPECT_EQ(services_.discordFetches, 1);
  dialog_->OnMessage({kMsgDiscordWidget, 0, std::make_unique<DiscordWidget>()});
  Click({900, 526});  // the Discord card with a server id opens the panel
  EXPECT_TRUE(state().discordPanelOpen);
  EXPECT_EQ(services_.discordFetches, 2);
  EXPECT_TRUE(services_.links.empty());
  Click({900, 300});  // the panel's body swallows the click
  EXPECT_TRUE(state().discordPanelOpen);
  Click({900, 530});  // join
  EXPECT_EQ(services_.links, (std::vector<std::string>{"https://discord.example/inv"}));
  dialog_->OnKey(platform::Key::kEscape);  // Escape only closes the panel
  EXPECT_FALSE(state().discordPanelOpen);
  EXPECT_FALSE(window_->ended);
  Click({900, 526});
  // A press anywhere else closes it at once; neither the tab nor the main
  // button under it reacts.
  for (Point elsewhere : {Point{40, 230}, kMainButton}) {
    dialog_->OnButtonDown(MouseButton::kLeft, elsewhere);
    EXPECT_FALSE(state().discordPanelOpen);
    EXPECT_EQ(state().pressed, -1);
    dialog_->OnButtonUp(MouseButton::kLeft, elsewhere);
    Click({900, 526});
  }
  EXPECT_EQ(services_.links.size(), 1u);
  EXPECT_TRUE(services_.processes.empty());
  Click({900, 526});
  Click({1056, 110});  // close button
  EXPECT_FALSE(state().discordPanelOpen);
}

TEST_F(LauncherDlgTest, AClickOnThePanelRetriesAFailedDiscordFetch) {
  Settings(kNoPatchSettings + std::string("[Discord]\r\nServerId=42\r\n"));
  Open();
  Click({900, 526});
  ASSERT_TRUE(state().discordPanelOpen);
  EXPECT_EQ(services_.discordFetches, 1);  // the first is still on its way
  dialog_->OnMessage({kMsgDiscordWidget, 0, std::make_unique<DiscordWidget>()});
  EXPECT_TRUE(state().discord.lastFetchFailed);
  Click({900, 300});
  EXPECT_EQ(services_.discordFetches, 2);
  EXPECT_TRUE(state().discord.fetchRunning);
  Click({900, 300});  // one fetch at a time
  EXPECT_EQ(services_.discordFetches, 2);
  auto good = std::make_unique<DiscordWidget>();
  good->presenceCount = 5;
  dialog_->OnMessage({kMsgDiscordWidget, 0, std::move(good)});
  EXPECT_FALSE(state().discord.lastFetchFailed);
  Click({900, 300});
  EXPECT_EQ(services_.discordFetches, 2);
  EXPECT_TRUE(state().discordPanelOpen);
}

TEST_F(LauncherDlgTest, TheDiscordCardWithoutAServerIdOpensTheInvite) {
  Settings(kNoPatchSettings + std::string("[Discord]\r\nInvite=https://discord.example/inv\r\n"));
  Open();
  Click({900, 526});
  EXPECT_FALSE(state().discordPanelOpen);
  EXPECT_EQ(services_.links, (std::vector<std::string>{"https://discord.example/inv"}));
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
  EXPECT_EQ(window_->invalidated, (std::vector<Rect>{kUpdateBarRect}));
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
  EXPECT_EQ(window_->invalidated, (std::vector<Rect>{kUpdateBarRect}));
  window_->invalidated.clear();
  state().progress.checking = true;
  dialog_->OnTimer(kTimerClubWarClock);
  EXPECT_TRUE(window_->invalidated.empty());
}

TEST_F(LauncherDlgTest, TheGalleryTimerWaitsWhileTheBannerIsHovered) {
  Settings(kNoPatchSettings);
  Open();
  state().theme.gallery.resize(3);
  dialog_->RebuildHitItems();
  dialog_->OnTimer(kTimerGallery);
  EXPECT_EQ(state().slideIndex, 1u);
  dialog_->OnMouseMove({300, 400});  // the banner
  dialog_->OnTimer(kTimerGallery);
  EXPECT_EQ(state().slideIndex, 1u);
  Click({130, 420});  // left arrow
  EXPECT_EQ(state().slideIndex, 0u);
  Click({130, 420});
  EXPECT_EQ(state().slideIndex, 2u);
  Click({476, 505});  // first dot
  EXPECT_EQ(state().slideIndex, 0u);
}

TEST_F(LauncherDlgTest, TheBannerOpensTheSlideOrElseTheEventLink) {
  Settings(kNoPatchSettings + std::string("[Event]\r\nLink=https://miren.example/event\r\n"));
  Open();
  Click({300, 400});
  EXPECT_EQ(services_.links, (std::vector<std::string>{"https://miren.example/event"}));
  // One slide: no arrows or dots, and the banner opens that slide's link.
  state().theme.gallery.resize(1);
  state().theme.gallery[0].link = "https://miren.example/slide";
  dialog_->RebuildHitItems();
  Click({130, 420});  // where the left arrow would be
  EXPECT_EQ(state().slideIndex, 0u);
  EXPECT_EQ(services_.links.back(), "https://miren.example/slide");
  dialog_->OnTimer(kTimerGallery);
  EXPECT_EQ(state().slideIndex, 0u);
}

TEST_F(LauncherDlgTest, TheClubWarClockFetchesEarlyOnceTheStartHasPassed) {
  Settings("[Notice]\r\nFeedUrl=off\r\n[ClubWar]\r\nFeedUrl=http://127.0.0.1:9/cw\r\n");
  Open();
  EXPECT_EQ(services_.clubWarFetches, 1);
  EXPECT_EQ(window_->timers.count(kTimerClubWarFetch), 1u);
  auto schedule = std::make_unique<ClubWarSchedule>();
  schedule->hasNext = true;
  schedule->serverNow = 1'000'000;
  schedule->nextStart = 1'010'000;
  dialog_->OnMessage({kMsgClubWarSchedule, 1, std::move(schedule)});
  services_.tick += 5'000;
  dialog_->OnTimer(kTimerClubWarClock);
  EXPECT_EQ(services_.clubWarFetches, 1);
  services_.tick += 31'000;  // past the start and 30 s after the last fetch began
  dialog_->OnTimer(kTimerClubWarClock);
  EXPECT_EQ(services_.clubWarFetches, 2);
  dialog_->OnTimer(kTimerClubWarFetch);  // one runs already
  EXPECT_EQ(services_.clubWarFetches, 2);
}

TEST_F(LauncherDlgTest, SnapshotModeNeverPatchesAndEndsAfterItsDelay) {
  Settings(kPatchSettings);
  dialog_.reset();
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
  EXPECT_EQ(state().settings.patchBaseUrl, "");
  EXPECT_EQ(state().phase, PatchPhase::kNone);  // not left waiting for a check
  EXPECT_EQ(window_->position, (Point{-32000, -32000}));
  EXPECT_EQ(window_->timers.at(kTimerSnapshot), 6000u);
  dialog_->OnTimer(kTimerSnapshot);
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
  window_->invalidated = {kBannerRect};
  window_->PaintInvalidated();
  EXPECT_EQ(painted, (std::vector<Rect>{kBannerRect}));
  EXPECT_EQ(paintedTick, services_.tick);
}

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
  EXPECT_EQ(dialog.RunModal(), platform::kDialogResultCancel);
}

}  // namespace
}  // namespace miren
