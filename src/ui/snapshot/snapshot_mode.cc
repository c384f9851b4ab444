#include "ui/snapshot/snapshot_mode.h"

#include "platform/bitmap.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "ui/options/option_dialog.h"
#include "ui/options/option_painter.h"
#include "ui/render/paint_window.h"
#include "ui/render/toolkit.h"
#include "ui/snapshot/options_read_report.h"
#include "ui/snapshot/snapshot_shots.h"

namespace miren {
namespace {

using platform::Bitmap;
using platform::PixelFormat;

// The folder came from the command line with '\' separators.
std::string NativeFolder(const std::string& snapshotFolder) {
  return platform::ToNativeSeparators(snapshotFolder);
}

void TakeOptionsPictures(const LauncherWindowState& state, const std::string& folder,
                         const platform::DisplayModeSource& displayModes) {
  // The dialog paints without a window of its own.
  COptionDlg dialog(state.theme.accentColor, state.gameFolder, displayModes);
  if (!dialog.LoadQuietly()) return;  // no option.ini: no pictures, no text file

  for (const OptionsShot& shot : OptionsShots()) {
    dialog.SelectPage(shot.page);
    if (shot.openList) {
      dialog.OpenList(kSnapshotListSlot);
      dialog.SetHoverCode(kSnapshotListHoverCode);
    }
    Bitmap picture(kOptionDialogWidth, kOptionDialogHeight, PixelFormat::kArgb);
    if (RenderOptionDialog(dialog, &picture)) SavePng(picture, folder + std::string(shot.name));
  }
  platform::WriteWholeFile(folder + kOptionsReadFileName, OptionsReadReport(dialog.model()));
}

}  // namespace

bool RenderWindowTo(const LauncherWindowState& state, std::uint64_t tick, const std::string& path) {
  const Bitmap picture = PaintWindow(state, tick).ConvertedTo(PixelFormat::kArgb);
  return SavePng(picture, path);
}

void RunSnapshots(LauncherWindowState* state, platform::Window& window, std::uint64_t now,
                  const platform::DisplayModeSource& displayModes) {
  const std::string folder = NativeFolder(state->snapshotFolder);
  platform::CreateFolder(folder);  // one level; when it fails every save below fails quietly

  for (const MainWindowShot& shot : MainWindowShots()) {
    shot.prepare(state, now);
    RenderWindowTo(*state, now, folder + std::string(shot.name));
  }
  TakeOptionsPictures(*state, folder, displayModes);
  window.EndModal(platform::kDialogResultCancel);
}

}  // namespace miren
