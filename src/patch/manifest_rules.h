// Every reason the launcher refuses a whole manifest, in one place: the
// launcher's fetch and patch run and the operator's tools ask the same
// questions, so a release the tools pass is one clients take.
#pragma once

#include <string>
#include <string_view>

#include "patch/manifest.h"

namespace miren {

enum class ManifestRejectionKind {
  kNone,
  kTooLarge,         // longer than the launcher fetches: it would see it cut
  kNoVersion,        // no "version" line
  kCutOrAltered,     // its "end" line does not count its file lines or is not last
  kConflictingPath,  // one path listed twice with another digest or size
  kDownloadName,     // "X.part" beside "X": the download of X would overwrite it
};

struct ManifestRejection {
  ManifestRejectionKind kind = ManifestRejectionKind::kNone;
  std::string path;  // the entry at fault, for the file-list kinds

  bool rejected() const { return kind != ManifestRejectionKind::kNone; }
  // The launcher's own words: "manifest too large", "bad manifest" or
  // "bad manifest: " + path.
  std::string LauncherText() const;
};

// "too-large", "no-version", "cut-or-altered", "conflicting-path", "download-name" (empty for
// kNone): the kinds the tools' JSON output names.
const char* RejectionKindName(ManifestRejectionKind kind);

// What the launcher's manifest fetch refuses: a text past its fetch limit or
// one whose "end" line does not hold (nothing is parsed then), or one without
// a "version" line. Otherwise parses
// the text into `manifest`.
ManifestRejection ReadFetchedManifest(std::string_view text, PatchManifest* manifest);

// What a patch run refuses before it touches the game folder: a file list
// that contradicts itself.
ManifestRejection CheckManifestFileList(const PatchManifest& manifest);

// Both, in the launcher's order: everything that keeps a client from
// updating to this text.
ManifestRejection ReadManifestAsLauncher(std::string_view text, PatchManifest* manifest);

// Files the launcher itself writes into the game folder (its cache, version
// marks, lock and reports). A release that ships one overwrites what the
// client keeps about itself.
bool IsLauncherStateFile(std::string_view relativePath);

// The launcher's own settings, which name the patch server: a release that
// ships a test install's copy can point every client elsewhere.
inline constexpr char kLauncherSettingsPath[] = "launcher\\launcher.ini";
bool IsLauncherSettingsFile(std::string_view relativePath);

}  // namespace miren
