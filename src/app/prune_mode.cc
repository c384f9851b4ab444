#include "app/prune_mode.h"

#include <cstdio>
#include <vector>

#include "app/configured_trust.h"
#include "app/headless_warnings.h"
#include "app/report_file.h"
#include "common/printable.h"
#include "gamefiles/ini_document.h"
#include "patch/folder_lock.h"
#include "patch/manifest.h"
#include "patch/manifest_end.h"
#include "patch/manifest_trust.h"
#include "patch/prune.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/terminal.h"

namespace miren {

void RunPruneMode(std::string_view baseFolder, const std::string& manifestPath, bool dryRun,
                  Log* log) {
  std::string text;
  // An unreadable manifest is reported as result -1, like an empty one.
  if (!manifestPath.empty()) {
    platform::ReadWholeFile(platform::ToNativeSeparators(manifestPath), &text);
  }

  CIniDocument settings;
  settings.Load(platform::NativePath(baseFolder, "launcher\\launcher.ini"), HeadlessWarnings(log));
  const ManifestChecks checks = CurrentManifestChecks(ConfiguredTrust(settings, baseFolder));

  std::int32_t result = -1;
  PatchManifest manifest;
  std::vector<std::string> paths;
  // A cut manifest lists fewer files than the release has: what it no
  // longer lists would be pruned. A running update would lose the files it
  // just verified. Either is refused; the reason goes to standard error,
  // since the report holds only the result. With keys configured, only a
  // manifest that passes their checks may decide what is deleted.
  std::string error;
  platform::FileLock lock;
  const auto read = [](std::string_view manifestText, PatchManifest* parsed, std::string* why) {
    why->clear();
    return CheckManifestEnd(manifestText, why) && ParseManifest(manifestText, parsed);
  };
  if (!text.empty() && ReadCheckedManifest(text, checks, &manifest, &error, read) &&
      LockGameFolder(baseFolder, &lock, &error)) {
    result = PruneStaleFiles(baseFolder, manifest, dryRun, &paths);
  }
  if (!error.empty()) platform::WriteToStandardError(Printable(error) + "\n");

  char header[128];
  std::snprintf(header, sizeof header, "result %d (manifest files %d, prune folders %d)", result,
                static_cast<int>(manifest.files.size()),
                static_cast<int>(manifest.pruneList.size()));
  std::vector<std::string> lines;
  lines.reserve(paths.size() + 1);
  lines.emplace_back(header);
  // Names found on disk may hold any byte; none may forge a report line.
  for (const std::string& path : paths) lines.push_back(Printable(path));
  WriteReportFile(baseFolder, dryRun ? "prune-check.txt" : "prune-done.txt", lines);
}

}  // namespace miren
