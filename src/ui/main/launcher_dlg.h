// The launcher's main window: its initialisation, timers, the patch state
// machine behind the main button, the worker messages, pointer and keys,
// and closing. Everything runs on the window thread; painting only reads
// the state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/log.h"
#include "patch/patch_run.h"
#include "platform/window.h"
#include "theme/image_pack.h"
#include "ui/main/launcher_services.h"
#include "ui/render/window_state.h"

namespace miren {

// What other parts of the program add to the window: its painting, its
// background layers, the speed meter of the update bar, the options dialog
// and the snapshot sequence. Empty hooks leave the part out.
struct LauncherDlgHooks {
  // Paints at least `area` of the window into `frame` for the tick.
  std::function<void(const LauncherWindowState& state, platform::Bitmap& frame,
                     const platform::Rect& area, std::uint64_t tick)>
      paint;
  // Rebuilds the two cached background layers.
  std::function<void(LauncherWindowState& state)> buildBackgroundCache;
  // Feeds a progress message to the speed meter before it is stored.
  std::function<void(LauncherWindowState& state, const PatchProgress& progress, std::uint64_t tick)>
      updateSpeedMeter;
  // Runs the options dialog modally over the window.
  std::function<void(platform::Window& owner, platform::Argb accent)> runOptionsDialog;
  // Runs the snapshot sequence once the feeds had their time (snapshot mode).
  std::function<void(LauncherWindowState& state, platform::Window& window)> runSnapshots;
  // The support log; null: nothing is logged.
  Log* log = nullptr;
};

using WindowOpener = std::function<std::unique_ptr<platform::Window>(
    platform::WindowHandler& handler, const platform::WindowOptions& options, std::string* error)>;

// Timer ids.
enum LauncherTimer : int {
  kTimerServerProbe = 1,
  kTimerGallery = 2,
  kTimerDiscord = 3,
  kTimerPatchAndNotices = 4,
  kTimerButtonAnimation = 5,
  kTimerClubWarClock = 6,
  kTimerClubWarFetch = 7,
  kTimerSnapshot = 8,
};

class CLauncherDlg final : public platform::WindowHandler {
 public:
  // `gameFolder` is the base folder, ending in its separator.
  CLauncherDlg(std::string gameFolder, LauncherServices& services, LauncherDlgHooks hooks,
               WindowOpener openWindow = platform::OpenWindow);
  ~CLauncherDlg() override;

  // Snapshot mode: the folder for the pictures, ending in '\'. Before DoModal.
  void SetSnapshotFolder(std::string folder) { state_.snapshotFolder = std::move(folder); }

  // Opens the window and initialises it; false with the reason when no
  // window can be opened.
  bool Create(std::string* error);
  // Shows the window and runs it until it closes; returns its result.
  int RunModal();

  const LauncherWindowState& state() const { return state_; }
  LauncherWindowState& state() { return state_; }
  platform::Window* window() { return window_.get(); }

  void OnOK();
  void OnCancel();

  // Operations other parts call.
  void StartManifestCheck();
  void StartPatch(bool fullCheck);
  void RebuildHitItems();

  // platform::WindowHandler
  void OnScaleChanged(float scale) override;
  void OnPaint(platform::Bitmap& frame, const platform::Rect& area) override;
  void OnButtonDown(platform::MouseButton button, platform::Point point) override;
  void OnButtonUp(platform::MouseButton button, platform::Point point) override;
  void OnMouseMove(platform::Point point) override;
  void OnMouseLeave() override;
  void OnKey(platform::Key key) override;
  void OnCloseRequest() override;
  void OnTimer(int id) override;
  void OnMessage(Message message) override;
  bool IsDragArea(platform::Point point) override;
  platform::CursorShape CursorAt(platform::Point point) override;

 private:
  void OnInitDialog();
  void LoadSettingsAndTheme();
  // The phase changes; the status text of the old phase goes with it.
  void SetPhase(PatchPhase phase);
  void Failed(FailureKind kind, std::string text);
  void DeleteOldLauncher();
  bool GameExecutableExists() const;
  void StartClubWarFetchUnlessRunning();

  void OnManifestFetched(Message message);
  void OnPatchProgress(Message message);
  void OnPatchFinished(Message message);
  void OnNoticeFeed(Message message);
  void RestartIfLauncherReplaced();

  void Click(const HitItem& item);
  void OnMainButton();
  void OnCheckButton();
  void CloseDiscordPanel();
  void ShowSlide(std::size_t index);
  void LaunchGame();

  void Repaint(const platform::Rect& area);
  void RepaintPanel(PanelId id);
  void RepaintAll();

  LauncherServices& services_;
  LauncherDlgHooks hooks_;
  WindowOpener openWindow_;
  LauncherWindowState state_;
  CImagePack imagePack_;
  std::unique_ptr<platform::Window> window_;
  std::shared_ptr<MessageTarget> target_;
  std::string executablePath_;  // the running launcher's path when the window started
  bool cancelOnClose_ = false;  // closed during a run: wait for it once the window is hidden
};

}  // namespace miren
