// The main window dialog's patch phases: what each manifest, run result
// and button does, the status texts and the restart after a self-update.
#include <gtest/gtest.h>

#include "patch/local_state.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "ui/main/launcher_dlg.h"
#include "ui/main/launcher_dlg_fixture.h"
#include "ui/render/window_rules.h"

namespace miren {
namespace {

using platform::MouseButton;
using platform::Point;
using testing::FakeWindow;

// The single event a table row feeds to the window.
enum class Event {
  kManifestOk,
  kManifestFailed,
  kRunOk,
  kRunFailed,
  kMainButton,
  kCheckButton,
  kTimer4
};

// The defaults describe an installation that is up to date: version 10 on both sides, the game
// present, a check under way that ends in ready with nothing started. A row names only what
// differs. Designated initialisers must follow the order of declaration, so a new field has to be
// placed where the rows can name it in turn.
struct PhaseCase {
  const char* name = "";
  std::int32_t installed = 10;
  bool game = true;
  // The version whose removals are recorded as done; 0 writes no record at all.
  std::int32_t pruned = 0;
  PatchPhase from = PatchPhase::kChecking;
  bool haveManifest = false;
  bool fullCheckPending = false;
  bool lastRunFullCheck = false;
  Event event = Event::kManifestOk;
  // Used by kManifestOk alone; the other events ignore it, as they do `removal`.
  std::int32_t serverVersion = 10;
  bool removal = false;
  PatchPhase to = PatchPhase::kReady;
  // Empty means no run may start, {false} one ordinary run and {true} one full check.
  std::vector<bool> runs = {};  // runs started, by their full-check flag
  int fetches = 0;              // manifest checks started
  const char* status = "";
};

using P = PatchPhase;
// The manifest rows weigh the server's version against the installed one: 11 against 10 starts a
// run, 10 against 10 is ready, and 10 against 12 is ready too, even with a removal listed. Equal
// versions still start a run when the game is missing, a full check is pending, or a listed
// removal is not recorded as done: pruned 9 with server version 10 runs, pruned 10 does not. A
// failed fetch is reported as a failure when a full check was requested; otherwise a window that
// holds a manifest keeps its phase.
const PhaseCase kPhaseCases[] = {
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
    {.name = "failure stays on screen", .from = P::kFailed, .haveManifest = true, .to = P::kFailed},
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
    {.name = "pending removal", .pruned = 9, .removal = true, .to = P::kUpdating, .runs = {false}},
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

// Each row gets its own folder, services and window, so no version file or recorded call leaks
// into the next. The fixture's members of the same purpose stay unused here.
TEST_F(LauncherDlgTest, PhaseTransitions) {
  for (const PhaseCase& c : kPhaseCases) {
    SCOPED_TRACE(c.name);
    testing::ScopedTempDir folder;
    testing::WriteTestFile(folder.path(), "launcher/launcher.ini", kPatchSettings);
    if (c.game) testing::WriteTestFile(folder.path(), "GameClient.exe", "#!/bin/sh\n");
    // The version files have to be there before Create, since the row never sets the installed
    // version in the state itself.
    WriteLocalVersion(folder.path(), c.installed);
    if (c.pruned > 0) WritePrunedVersion(folder.path(), c.pruned);
    // Declared before the dialog, which keeps a reference to it and so must be destroyed first.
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
    // The starting phase is forced in after Create, which has already begun a check of its own and
    // would otherwise decide the phase.
    s.phase = c.from;
    s.haveManifest = c.haveManifest;
    // The held manifest matches the installed version, so a run from a button click comes from the
    // click and not from a newer version.
    if (c.haveManifest) s.lastManifest.version = c.installed;
    s.fullCheckPending = c.fullCheckPending;
    s.lastRunFullCheck = c.lastRunFullCheck;
    // Create has fetched once because the settings hold a patch URL. Forgetting that fetch makes
    // `fetches` count only what the event starts.
    services.manifestFetches.clear();
    switch (c.event) {
      case Event::kManifestOk:
        dialog.OnMessage(ManifestMessage(true, c.serverVersion, c.removal));
        break;
      case Event::kManifestFailed:
        dialog.OnMessage(ManifestMessage(false, 0));
        break;
      case Event::kRunOk:
        // Same version and no files changed, which is why the expected text is the plain "All game
        // files are OK."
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
    // Compared as int so that a mismatch prints as plain numbers.
    EXPECT_EQ(static_cast<int>(s.phase), static_cast<int>(c.to));
    EXPECT_EQ(services.patchRuns, c.runs);
    EXPECT_EQ(static_cast<int>(services.manifestFetches.size()), c.fetches);
    // Checked for every row, so a row without `status` also demands that the event leaves no text
    // behind.
    EXPECT_EQ(s.statusText, c.status);
    // No row may launch the game or close the window: reaching ready does not start it, and
    // neither does the main button when the game is missing.
    EXPECT_TRUE(services.processes.empty());
    EXPECT_FALSE(window->ended);
  }
}

// Plants leftovers of an earlier run, then lets a manifest start a new one. The folder has neither
// a version file nor the game, so version 3 is enough to start it. The old path and text must be
// gone and `checking` must be true again before the first progress message arrives.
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

// The list is split at commas and blanks, and entries that are neither http nor https are dropped:
// three are written here and two remain, in their order. The fetch and the run must get the same
// list, as each is started with its own copy of the call's arguments.
TEST_F(LauncherDlgTest, TheMirrorsAndTheRateCapGoToTheFetchAndTheRun) {
  Settings(
      "[Patch]\r\nUrl=http://127.0.0.1:9/patch\r\n"
      "Mirrors = http://a.example/p, https://b.example/p  ftp://c.example/p\r\nMaxKBps=512\r\n"
      "[Notice]\r\nFeedUrl=off\r\n[ClubWar]\r\nFeedUrl=off\r\n");
  Open();
  ASSERT_EQ(services_.manifestFetches.size(), 1u);
  const std::vector<std::string> mirrors = {"http://a.example/p", "https://b.example/p"};
  EXPECT_EQ(services_.fetchMirrors, mirrors);
  // Nothing is installed, so this manifest starts a run and the servers it was given can be read
  // back.
  dialog_->OnMessage(ManifestMessage(true, 3));
  ASSERT_EQ(services_.patchRuns.size(), 1u);
  EXPECT_EQ(services_.runServers.mirrors, mirrors);
  EXPECT_EQ(services_.runServers.maxKBps, 512u);
  EXPECT_TRUE(services_.runServers.delta);  // on when not set
}

// The counterpart of the default tested above: without the key `delta` is true, and only the value
// 0 from the settings reaches the run as false here.
TEST_F(LauncherDlgTest, DeltaZeroTurnsChunkDownloadsOffForTheRun) {
  Settings(
      "[Patch]\r\nUrl=http://127.0.0.1:9/patch\r\nDelta = 0\r\n"
      "[Notice]\r\nFeedUrl=off\r\n[ClubWar]\r\nFeedUrl=off\r\n");
  Open();
  dialog_->OnMessage(ManifestMessage(true, 3));
  ASSERT_EQ(services_.patchRuns.size(), 1u);
  EXPECT_FALSE(services_.runServers.delta);
}

// The window first takes a good manifest and finishes its run, so that there is an older manifest
// it could wrongly fall back on. Each refusal must then discard it.
TEST_F(LauncherDlgTest, ARefusedManifestFailsWithItsReasonAndIsNeverRun) {
  Settings(
      "[Patch]\r\nUrl=http://127.0.0.1:9/patch\r\nPublicKey = KEY1 KEY2 \r\n"
      "[Notice]\r\nFeedUrl=off\r\n[ClubWar]\r\nFeedUrl=off\r\n");
  GamePresent();
  Open();
  ASSERT_EQ(services_.manifestFetches.size(), 1u);
  // The blank after the last key is trimmed, while the one between the keys stays.
  EXPECT_EQ(services_.fetchTrust.publicKeys, "KEY1 KEY2");
  EXPECT_EQ(services_.fetchTrust.gameFolder, folder_.path());
  dialog_->OnMessage(ManifestMessage(true, 3));  // a manifest the window held
  dialog_->OnMessage(RunMessage(true, 3));
  // The one legitimate run. The count must still be 1 after every refusal and retry below.
  ASSERT_EQ(services_.patchRuns.size(), 1u);
  for (const char* refusal : {"manifest signature invalid", "manifest older than installed version",
                              "manifest expired"}) {
    SCOPED_TRACE(refusal);
    Message message = ManifestMessage(false, 0);
    // The refusal text is what sets this apart from an unreachable server. The same failed message
    // without it would leave a ready window that holds a manifest in its phase.
    static_cast<FetchedManifest&>(*message.record).refusal = refusal;
    dialog_->OnMessage(std::move(message));
    EXPECT_EQ(state().phase, PatchPhase::kFailed);
    EXPECT_EQ(state().statusText, refusal);
    // This flag decides what RETRY does: with a manifest held it would start a run at once,
    // without one it has to fetch first.
    EXPECT_FALSE(state().haveManifest);
    // Retrying fetches again instead of running the manifest held before.
    Click(kMainButton);
    EXPECT_EQ(services_.patchRuns.size(), 1u);
    EXPECT_EQ(state().phase, PatchPhase::kChecking);
  }
}

// The text depends on the version before the run, the version after it and the two file counts.
TEST_F(LauncherDlgTest, StatusTextsOfAFinishedRun) {
  struct Case {
    std::int32_t installed, version, downloaded, pruned;
    const char* text;
  };
  // A higher version gives "Updated to", without the number of files: 5 to 6 with 4 downloads
  // names only the new version. An equal or lower one gives "Done" when files were downloaded, so
  // 7 to 6 is not called an update, and "OK" when none were. Removals are added in each form.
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
    // Set before the message, because the text compares this value with the run's version and the
    // handler then overwrites it. In the last case it goes down from 7 to 6.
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
  // Copies the text, since a view may point to a buffer that is gone once the call returns.
  void Write(std::string_view line) override { lines.emplace_back(line); }
  // Looks for a part of a line, so a test need not know what else the line holds.
  bool Has(std::string_view text) const {
    for (const std::string& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> lines;
};

// A settings line too long for the reader: the player sees the reader's
// warning in a box; snapshot mode, which nobody watches, only logs it.
TEST_F(LauncherDlgTest, ASettingsWarningIsABoxUnlessNobodyWatches) {
  // The same settings are read once in each mode; what differs is whether the snapshot folder is
  // set.
  for (const bool snapshot : {false, true}) {
    SCOPED_TRACE(snapshot ? "snapshot mode" : "window");
    // The comment line is 5002 characters long, above the 4096 the warning names, and it stands
    // first, which gives the "Line:1" expected below.
    Settings("; " + std::string(5000, '-') + "\r\n" + kNoPatchSettings);
    GamePresent();
    RecordingLog log;
    LauncherDlgHooks hooks;
    hooks.log = &log;
    // Built by hand because Open passes empty hooks, and this test needs its log in them.
    dialog_ = std::make_unique<CLauncherDlg>(
        folder_.path(), services_, hooks,
        [this](platform::WindowHandler& handler, const platform::WindowOptions& options,
               std::string*) {
          auto window = std::make_unique<FakeWindow>(handler, options);
          window_ = window.get();
          return window;
        });
    // Has to come before Create, because the settings are read there and the choice between box
    // and log is made at that point.
    if (snapshot) dialog_->SetSnapshotFolder(folder_.Native("shots"));
    std::vector<platform::MessageBoxRequest> boxes;
    // Catches the box while Create runs and answers it at once, so the test does not wait for a
    // click. It is removed at the end of each pass.
    const platform::ScopedMessageBoxHandler recordBoxes(
        [&boxes](const platform::MessageBoxRequest& request) {
          boxes.push_back(request);
          return platform::MessageBoxAnswer::kOk;
        });
    ASSERT_TRUE(dialog_->Create(nullptr));
    const std::string warning =
        "CStringFile::m_pBuffer Not enough. File:" + folder_.Native("launcher/launcher.ini") +
        ", Line:1(Over Char Number:4096)";
    // The log gets the warning in both modes; only the box depends on the mode.
    EXPECT_TRUE(log.Has("warning: " + warning));
    if (snapshot) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, warning);
      EXPECT_EQ(boxes[0].caption, "Warning !");
      EXPECT_EQ(boxes[0].buttons, platform::MessageBoxButtons::kOk);
      EXPECT_EQ(boxes[0].icon, platform::MessageBoxIcon::kWarning);
    }
    // The dialog's hooks point to this pass's `log`, so the dialog has to go before the loop body
    // ends.
    dialog_.reset();
  }
}

// Walks through offline, a requested check, its failure, RETRY and ready, to show that text and
// failure kind are cleared together when the phase moves on.
TEST_F(LauncherDlgTest, AStatusTextGoesWithItsPhase) {
  Settings(kPatchSettings);
  GamePresent();
  // Equal to the manifest sent at the end, so that one leads to ready and not to a run.
  WriteLocalVersion(folder_.path(), 10);
  Open();
  dialog_->OnMessage(ManifestMessage(false, 0));  // the first fetch fails
  // After the first failure the window is merely offline. The click asks for a full check, and
  // that request turns the next failed fetch into a visible failure.
  Click(kCheckButton);
  dialog_->OnMessage(ManifestMessage(false, 0));
  ASSERT_EQ(state().phase, PatchPhase::kFailed);
  EXPECT_EQ(state().statusText, "Cannot reach the update server.");
  EXPECT_EQ(state().statusFailure, FailureKind::kServerUnreachable);
  Click(kMainButton);  // RETRY
  EXPECT_EQ(state().phase, PatchPhase::kChecking);
  dialog_->OnMessage(ManifestMessage(true, 10));
  // Ready and not updating: the full check asked for earlier was dropped with the fetch that
  // failed, or this manifest would have started it.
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
  // A point inside the status text, left of the two buttons.
  const Point status{600, 626};
  state().phase = PatchPhase::kReady;
  Click(status);  // nothing to show while nothing failed
  EXPECT_TRUE(services_.files.empty());

  state().phase = PatchPhase::kUpdating;
  // The detail belongs in the log; the state keeps the kind, which is set by hand because
  // RunMessage does not fill it.
  Message run = RunMessage(false, 11, 0, 0, "disk full? /game/data/big.pak.part");
  static_cast<PatchResult*>(run.record.get())->failure = FailureKind::kDiskFull;
  dialog_->OnMessage(std::move(run));
  EXPECT_EQ(state().statusFailure, FailureKind::kDiskFull);
  // Matches up to "in " and leaves the rest of the line open.
  EXPECT_TRUE(log.Has("update failed: disk full? /game/data/big.pak.part in "));
  Click(status);
  EXPECT_EQ(services_.files, (std::vector<std::string>{folder_.Native("launcher/launcher.log")}));
}

// The title is read again after a run, not just at the start: the window opens with the default
// one because the folder has no param.ini yet.
TEST_F(LauncherDlgTest, AFinishedRunReadsTheBrandItBrought) {
  Settings(kPatchSettings);
  GamePresent();
  Open();
  EXPECT_EQ(window_->caption, std::string(kDefaultGameTitle) + " - Launcher");
  // The first install brings the game's param.ini.
  testing::WriteTestFile(folder_.path(), "param.ini",
                         "[ETC OPTION]\r\nClientWindowTitle=Stormwatch\r\n");
  state().phase = PatchPhase::kUpdating;
  // Drops the repaints made while opening, so the last check sees only those caused by the
  // finished run.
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
  // Written after Open, so the window has already noted the game as missing and must look again
  // when the run ends.
  GamePresent();
  testing::WriteTestFile(folder_.path(), "Launcher.exe.old", "replaced by the run");
  // The system now names the running file by the name it was moved to.
  const std::string launcher = services_.executable;
  // Changed only after the window has noted its path at the start. The restart must use that first
  // path; asking again now would start the old file.
  services_.executable = folder_.Native("Launcher.exe.old");
  dialog_->OnMessage(RunMessage(true, 4, 1));
  EXPECT_TRUE(state().gamePresent);
  // An assertion that stops the test, because the next lines index the lists.
  ASSERT_EQ(services_.processes.size(), 1u);
  EXPECT_EQ(services_.processes[0], (std::vector<std::string>{launcher}));
  EXPECT_EQ(services_.processFolders[0], folder_.path());
  EXPECT_TRUE(window_->ended);
  EXPECT_EQ(window_->result, platform::kDialogResultCancel);
}

// The moved launcher file lies in the folder for both runs, so the run's result alone explains why
// the first starts nothing and the second tries to restart.
TEST_F(LauncherDlgTest, AFailedRestartLeavesTheWindowOpenAndAFailedRunNeverRestarts) {
  Settings(kPatchSettings);
  GamePresent();
  Open();
  testing::WriteTestFile(folder_.path(), "Launcher.exe.old", "replaced by the run");
  state().phase = PatchPhase::kUpdating;
  dialog_->OnMessage(RunMessage(false, 0, 0, 0, "broken"));
  EXPECT_TRUE(services_.processes.empty());
  // The failure has moved the window to failed; the second result needs a run under way again.
  state().phase = PatchPhase::kUpdating;
  services_.nextStart = {false, 2, false};
  dialog_->OnMessage(RunMessage(true, 4));
  // The attempt is recorded although it failed. The window then stays open in ready, as after a
  // run that replaced nothing.
  EXPECT_EQ(services_.processes.size(), 1u);
  EXPECT_FALSE(window_->ended);
  EXPECT_EQ(state().phase, PatchPhase::kReady);
}

}  // namespace
}  // namespace miren
