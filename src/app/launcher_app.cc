#include "app/launcher_app.h"

#include "app/command_line.h"
#include "app/main_window_mode.h"
#include "app/patch_now_mode.h"
#include "app/prune_mode.h"
#include "app/uninstall_mode.h"
#include "platform/graphics_session.h"
#include "platform/message_box.h"
#include "platform/paths.h"

namespace miren {

void CLauncherApp::SetUpBaseFolder() {
  const std::string executable = platform::ExecutablePath();
  const size_t separator = executable.rfind(platform::kNativeSeparator);
  if (separator == std::string::npos) return;  // base folder stays empty, current folder as it was
  baseFolder_ = executable.substr(0, separator + 1);
  platform::SetCurrentFolder(baseFolder_);
}

bool CLauncherApp::InitInstance(std::string_view commandLineTail) {
  const platform::GraphicsSession graphics;
  SetUpBaseFolder();

  const CommandLine command = ClassifyCommandLine(commandLineTail);
  // Headless modes and snapshot mode run unattended: a box (such as a
  // settings file's warning) must neither appear nor wait for an answer.
  if (command.mode != LaunchMode::kMainWindow || !command.snapshotFolder.empty()) {
    platform::SetMessageBoxHandler(platform::AnswerWithoutAsking);
  }
  switch (command.mode) {
    case LaunchMode::kPruneCheck:
      RunPruneMode(baseFolder_, command.argument, /*dryRun=*/true);
      break;
    case LaunchMode::kPrune:
      RunPruneMode(baseFolder_, command.argument, /*dryRun=*/false);
      break;
    case LaunchMode::kPatchNow:
      RunPatchNowMode(baseFolder_, command.argument);
      break;
    case LaunchMode::kUninstallCheck:
    case LaunchMode::kUninstall:
      exitCode_ = RunUninstallMode(baseFolder_, command.mode == LaunchMode::kUninstallCheck);
      break;
    case LaunchMode::kMainWindow:
      RunMainWindowMode(baseFolder_, command.snapshotFolder);
      break;
  }
  return false;
}

}  // namespace miren
