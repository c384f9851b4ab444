#include "app/main_window_mode.h"

#include <cstdio>

#include "ui/main/launcher_dlg.h"
#include "ui/options/option_dialog_window.h"
#include "ui/render/paint_window.h"
#include "ui/render/speed_meter.h"

namespace miren {
namespace {

// The one place where the window gets its painting and dialogs.
LauncherDlgHooks MainWindowHooks() {
  LauncherDlgHooks hooks;
  hooks.paint = [](const LauncherWindowState& state, platform::Bitmap& frame,
                   const platform::Rect& area,
                   std::uint64_t tick) { PaintWindowArea(state, tick, &frame, area); };
  hooks.buildBackgroundCache = [](LauncherWindowState& state) { BuildBackgroundCache(&state); };
  hooks.updateSpeedMeter = [](LauncherWindowState& state, const PatchProgress& progress,
                              std::uint64_t tick) { UpdateSpeedMeter(&state, progress, tick); };
  hooks.runOptionsDialog = [](platform::Window& owner, platform::Argb accent) {
    RunOptionsDialog(owner, accent);
  };
  return hooks;
}

}  // namespace

void RunMainWindowMode(const std::string& baseFolder, const std::string& snapshotFolder) {
  std::unique_ptr<LauncherServices> services = CreateSystemServices();
  CLauncherDlg dialog(baseFolder, *services, MainWindowHooks());
  dialog.SetSnapshotFolder(snapshotFolder);
  std::string error;
  if (!dialog.Create(&error)) {
    const std::string line = "cannot open a window: " + error + "\n";
    std::fputs(line.c_str(), stderr);
    return;
  }
  dialog.RunModal();
}

}  // namespace miren
