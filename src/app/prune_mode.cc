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
#include "patch/manifest_stream.h"
#include "patch/manifest_trust.h"
#include "patch/prune.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/terminal.h"

namespace miren {

void RunPruneMode(std::string_view baseFolder, const std::string& manifestPath, bool dryRun,
                  Log* log) {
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
  // manifest that passes their checks may decide what is deleted. The file
  // is read as a stream: a large manifest is never held whole.
  std::string error;
  platform::FileLock lock;
  ManifestStream stream(checks, &manifest);
  // An unreadable manifest is reported as result -1, like an empty one.
  const bool read = !manifestPath.empty() &&
                    platform::ReadFileInPieces(platform::ToNativeSeparators(manifestPath),
                                               [&stream](std::string_view piece) {
                                                 stream.Feed(piece);
                                                 return true;
                                               }) &&
                    stream.bytes() > 0;
  ManifestRejectionKind rejection = ManifestRejectionKind::kNone;
  if (read && !stream.Finish(&error, &rejection)) {
    // A manifest without a version line only skips the prune.
    if (rejection == ManifestRejectionKind::kNoVersion && !IsManifestRefusal(error)) error.clear();
  } else if (read && LockGameFolder(baseFolder, &lock, &error)) {
    result = PruneStaleFiles(baseFolder, manifest, dryRun, &paths);
  } else if (!read) {
    manifest = PatchManifest();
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
