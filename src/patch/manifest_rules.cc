#include "patch/manifest_rules.h"

#include "common/text.h"
#include "patch/manifest_end.h"
#include "platform/http.h"

namespace miren {
namespace {

constexpr std::string_view kLauncherStateFiles[] = {
    "launcher\\filecache.txt",   "launcher\\version.txt",    "launcher\\pruned.txt",
    "launcher\\patch.lock",      "launcher\\parts.txt",      "launcher\\patchnow.txt",
    "launcher\\prune-check.txt", "launcher\\prune-done.txt", "launcher\\resume.txt",
};

bool IsDownloadName(std::string_view path, const PatchManifest& manifest) {
  const std::string_view suffix = kPartSuffix;
  if (path.size() <= suffix.size() ||
      !EqualsIgnoreCaseAscii(path.substr(path.size() - suffix.size()), suffix)) {
    return false;
  }
  const std::string_view base = path.substr(0, path.size() - suffix.size());
  for (const ManifestFile& file : manifest.files) {
    if (EqualsIgnoreCaseAscii(file.path, base)) return true;
  }
  return false;
}

}  // namespace

std::string ManifestRejection::LauncherText() const {
  switch (kind) {
    case ManifestRejectionKind::kNone:
      return {};
    case ManifestRejectionKind::kTooLarge:
      return "manifest too large";
    case ManifestRejectionKind::kNoVersion:
      return "bad manifest";
    case ManifestRejectionKind::kCutOrAltered:
      return kManifestCutError;
    case ManifestRejectionKind::kConflictingPath:
    case ManifestRejectionKind::kDownloadName:
      break;
  }
  return "bad manifest: " + path;
}

const char* RejectionKindName(ManifestRejectionKind kind) {
  switch (kind) {
    case ManifestRejectionKind::kNone:
      return "";
    case ManifestRejectionKind::kTooLarge:
      return "too-large";
    case ManifestRejectionKind::kNoVersion:
      return "no-version";
    case ManifestRejectionKind::kCutOrAltered:
      return "cut-or-altered";
    case ManifestRejectionKind::kConflictingPath:
      return "conflicting-path";
    case ManifestRejectionKind::kDownloadName:
      return "download-name";
  }
  return "";
}

ManifestRejection ReadFetchedManifest(std::string_view text, PatchManifest* manifest) {
  // The HTTP layer cuts a body at its cap; a cut manifest would pass for a
  // complete one that lists fewer files.
  if (text.size() > platform::kMaxBodyBytes) return {ManifestRejectionKind::kTooLarge, {}};
  // One cut on the way, or with lines dropped, whose end line gives it away:
  // the prune would otherwise delete what the lost lines listed.
  std::string cutError;
  if (!CheckManifestEnd(text, &cutError)) return {ManifestRejectionKind::kCutOrAltered, {}};
  if (!ParseManifest(text, manifest)) return {ManifestRejectionKind::kNoVersion, {}};
  return {};
}

ManifestRejection CheckManifestFileList(const PatchManifest& manifest) {
  std::string conflict = FindConflictingPath(manifest.files);
  if (conflict.empty()) return {};
  const ManifestRejectionKind kind = IsDownloadName(conflict, manifest)
                                         ? ManifestRejectionKind::kDownloadName
                                         : ManifestRejectionKind::kConflictingPath;
  return {kind, std::move(conflict)};
}

ManifestRejection ReadManifestAsLauncher(std::string_view text, PatchManifest* manifest) {
  ManifestRejection rejection = ReadFetchedManifest(text, manifest);
  if (rejection.rejected()) return rejection;
  return CheckManifestFileList(*manifest);
}

bool IsLauncherStateFile(std::string_view relativePath) {
  for (const std::string_view name : kLauncherStateFiles) {
    if (EqualsIgnoreCaseAscii(relativePath, name)) return true;
  }
  return false;
}

bool IsLauncherSettingsFile(std::string_view relativePath) {
  return EqualsIgnoreCaseAscii(relativePath, kLauncherSettingsPath);
}

}  // namespace miren
