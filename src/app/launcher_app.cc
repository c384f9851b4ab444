#include "app/launcher_app.h"

#include <memory>

#include "app/command_line.h"
#include "app/log_file.h"
#include "app/main_window_mode.h"
#include "app/patch_now_mode.h"
#include "app/prune_mode.h"
#include "app/uninstall_mode.h"
#include "common/build_settings.h"
#include "platform/clock.h"
#include "platform/graphics_session.h"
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
  // Every run, window or headless, appends to the support log; an uninstall
  // does not, as it removes the log's folder. The log makes no folder of its
  // own: a game folder without "launcher" (nothing was ever installed or set
  // up there) stays as it is. Shared with the patch runs: one still winding
  // down when the window has closed keeps it.
  const bool uninstalling =
      command.mode == LaunchMode::kUninstallCheck || command.mode == LaunchMode::kUninstall;
  std::shared_ptr<LogFile> log;
  if (!uninstalling) {
    log = std::make_shared<LogFile>(platform::NativePath(baseFolder_, "launcher\\launcher.log"));
  }
  const std::uint64_t startTick = platform::TickCount64();
  LogLine(log.get(), "start: Launcher " + std::string(build_settings::kLauncherVersion) + " in " +
                         baseFolder_ + ", command line \"" + std::string(commandLineTail) + "\"");
  switch (command.mode) {
    case LaunchMode::kPruneCheck:
      RunPruneMode(baseFolder_, command.argument, /*dryRun=*/true, log.get());
      break;
    case LaunchMode::kPrune:
      RunPruneMode(baseFolder_, command.argument, /*dryRun=*/false, log.get());
      break;
    case LaunchMode::kPatchNow:
      RunPatchNowMode(baseFolder_, command.argument, log.get());
      break;
    case LaunchMode::kUninstallCheck:
    case LaunchMode::kUninstall:
      exitCode_ = RunUninstallMode(baseFolder_, command.mode == LaunchMode::kUninstallCheck);
      break;
    case LaunchMode::kMainWindow:
      RunMainWindowMode(baseFolder_, command.snapshotFolder, log);
      break;
  }
  LogLine(log.get(), "end after " + std::to_string(platform::TickCount64() - startTick) + " ms");
  return false;
}

}  // namespace miren
