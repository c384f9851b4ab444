#include "app/prune_mode.h"

#include <cstdio>
#include <vector>

#include "app/configured_trust.h"
#include "app/report_file.h"
#include "gamefiles/ini_document.h"
#include "patch/manifest.h"
#include "patch/manifest_trust.h"
#include "patch/prune.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/terminal.h"

namespace miren {

void RunPruneMode(std::string_view baseFolder, const std::string& manifestPath, bool dryRun) {
  std::string text;
  // An unreadable manifest is reported as result -1, like an empty one.
  if (!manifestPath.empty()) {
    platform::ReadWholeFile(platform::ToNativeSeparators(manifestPath), &text);
  }

  // With keys configured, only a manifest that passes their checks may
  // decide what is deleted.
  CIniDocument settings;
  settings.Load(platform::NativePath(baseFolder, "launcher\\launcher.ini"));
  const ManifestChecks checks = CurrentManifestChecks(ConfiguredTrust(settings, baseFolder));

  std::int32_t result = -1;
  PatchManifest manifest;
  std::vector<std::string> paths;
  std::string error;
  if (!text.empty()) {
    if (ReadCheckedManifest(text, checks, &manifest, &error)) {
      result = PruneStaleFiles(baseFolder, manifest, dryRun, &paths);
    } else if (IsManifestRefusal(error)) {
      // The report keeps its format; the reason goes to the operator.
      platform::WriteToStandardError(manifestPath + ": " + error + "\n");
    }
  }

  char header[128];
  std::snprintf(header, sizeof header, "result %d (manifest files %d, prune folders %d)", result,
                static_cast<int>(manifest.files.size()),
                static_cast<int>(manifest.pruneList.size()));
  std::vector<std::string> lines;
  lines.reserve(paths.size() + 1);
  lines.emplace_back(header);
  lines.insert(lines.end(), paths.begin(), paths.end());
  WriteReportFile(baseFolder, dryRun ? "prune-check.txt" : "prune-done.txt", lines);
}

}  // namespace miren
