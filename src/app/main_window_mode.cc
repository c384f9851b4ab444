#include "app/main_window_mode.h"

#include <cstdio>

#include "ui/main/launcher_dlg.h"
#include "ui/main/plain_frame.h"
#include "ui/options/option_dialog_window.h"

namespace miren {
namespace {

// The one place where the window gets its painting and dialogs.
LauncherDlgHooks MainWindowHooks(const std::string& baseFolder) {
  LauncherDlgHooks hooks;
  hooks.paint = PaintPlainFrame;
  hooks.runOptionsDialog = [baseFolder](platform::Window& owner, platform::Argb accent) {
    RunOptionsDialog(owner, accent, baseFolder);
  };
  return hooks;
}

}  // namespace

void RunMainWindowMode(const std::string& baseFolder, const std::string& snapshotFolder) {
  std::unique_ptr<LauncherServices> services = CreateSystemServices();
  CLauncherDlg dialog(baseFolder, *services, MainWindowHooks(baseFolder));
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
