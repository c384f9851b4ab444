#include "app/uninstall_mode.h"

#include <memory>
#include <string>
#include <vector>

#include "app/report_file.h"
#include "patch/uninstall.h"
#include "platform/file_lock.h"
#include "platform/paths.h"
#include "platform/running_programs.h"

namespace miren {
namespace {

// The lock a patch run holds: no run may download while the files go.
constexpr char kPatchLockFile[] = "launcher\\patch.lock";
constexpr char kCheckReport[] = "uninstall-check.txt";

void WriteCheckReport(std::string_view baseFolder, const UninstallPlan& plan,
                      const std::vector<std::string>& running) {
  std::vector<std::string> lines;
  lines.push_back("result " + std::to_string(plan.files.size()) + " (folders " +
                  std::to_string(plan.folders.size()) + ", programs running " +
                  std::to_string(running.size()) + ")");
  lines.insert(lines.end(), plan.files.begin(), plan.files.end());
  for (const std::string& program : running) lines.push_back("running " + program);
  WriteReportFile(baseFolder, kCheckReport, lines);
}

}  // namespace

int RunUninstallMode(std::string_view baseFolder, bool dryRun) {
  if (baseFolder.empty() || !IsInstalledFolder(baseFolder)) return kUninstallNotAnInstall;
  const std::string folder(baseFolder);
  const std::vector<std::string> running = platform::ProgramsRunningFrom(folder);
  if (dryRun) {
    WriteCheckReport(baseFolder, PlanUninstall(baseFolder), running);
    return running.empty() ? kUninstallDone : kUninstallBusy;
  }
  if (!running.empty()) return kUninstallBusy;

  auto lock = std::make_unique<platform::FileLock>();
  if (lock->TryAcquire(platform::NativePath(baseFolder, kPatchLockFile)) ==
      platform::LockOutcome::kHeldElsewhere) {
    return kUninstallBusy;
  }
  UninstallPlan plan = PlanUninstall(baseFolder);
  std::vector<std::string> failed = CarryOutUninstall(baseFolder, plan);
  // The lock file itself goes once it is let go (Windows keeps a held one).
  lock.reset();
  plan.files = failed;
  failed = CarryOutUninstall(baseFolder, plan);
  return failed.empty() ? kUninstallDone : kUninstallIncomplete;
}

}  // namespace miren
