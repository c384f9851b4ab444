#include "app/main_window_mode.h"

#include <cstdio>

#include "platform/message_box.h"
#include "platform/single_instance.h"
#include "ui/main/launcher_dlg.h"
#include "ui/main/window_painting.h"
#include "ui/options/option_dialog_window.h"
#include "ui/render/message_box_dialog.h"
#include "ui/snapshot/snapshot_mode.h"

namespace miren {
namespace {

// The one place where the window gets its painting and dialogs.
LauncherDlgHooks MainWindowHooks(const std::string& baseFolder, LauncherServices& services,
                                 const platform::DisplayModeSource& displayModes, Log* log) {
  LauncherDlgHooks hooks;
  hooks.log = log;
  UseWindowPainting(&hooks);
  hooks.runOptionsDialog = [baseFolder](platform::Window& owner, platform::Argb accent) {
    RunOptionsDialog(owner, accent, baseFolder);
  };
  hooks.runSnapshots = [&services, &displayModes](LauncherWindowState& state,
                                                  platform::Window& window) {
    RunSnapshots(&state, window, services.Tick(), displayModes);
  };
  return hooks;
}

}  // namespace

void RunMainWindowMode(const std::string& baseFolder, const std::string& snapshotFolder,
                       std::shared_ptr<Log> log) {
  // One window per game folder: a second start shows the first window and
  // ends. Snapshot mode opens no window anyone sees, so it claims nothing.
  std::unique_ptr<platform::InstanceClaim> claim;
  if (snapshotFolder.empty() &&
      platform::ClaimGameFolder(baseFolder, &claim) == platform::ClaimOutcome::kHeldElsewhere) {
    LogLine(log.get(), "another launcher has this game folder: its window is shown");
    platform::AskHolderToShowItsWindow(baseFolder);
    return;
  }
  std::unique_ptr<LauncherServices> services = CreateSystemServices(log);
  const std::unique_ptr<platform::DisplayModeSource> displayModes =
      platform::CreateSystemDisplayModes();
  // Snapshot mode needs no one to look at the window, so it also runs where
  // no display can be opened.
  WindowOpener openWindow =
      snapshotFolder.empty() ? platform::OpenWindow : platform::OpenWindowOrOffscreen;
  CLauncherDlg dialog(baseFolder, *services,
                      MainWindowHooks(baseFolder, *services, *displayModes, log.get()), openWindow);
  dialog.SetSnapshotFolder(snapshotFolder);
  // Boxes in the launcher's own style and theme, over the window that asks.
  const ScopedThemedMessageBoxes themedBoxes(
      [&dialog] { return dialog.state().theme.accentColor; });
  std::string error;
  if (!dialog.Create(&error)) {
    const std::string text = "cannot open a window: " + error;
    std::fputs((text + "\n").c_str(), stderr);
    LogLine(log.get(), text);
    // A player who started the launcher from the desktop has no terminal to
    // read; without a display the box fails at once and nothing waits.
    platform::MessageBoxRequest box;
    box.text = text;
    box.caption = "Launcher";
    box.icon = platform::MessageBoxIcon::kError;
    platform::ShowMessageBox(box);
    return;
  }
  if (claim) claim->ServeWindow(*dialog.window());
  dialog.RunModal();
}

}  // namespace miren
