// Copying a release into the folder a web server serves, in the order
// clients need: changed and new files first, each written beside the web
// root and renamed into place, then manifest.txt the same way, and only then
// (when asked) the removal of files no release clients may still be on
// lists.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "patch/manifest.h"
#include "tools/release/publish_session.h"
#include "tools/release/served_file_cache.h"

namespace miren::tools {

struct PublishRules {
  bool allowLauncherIni = false;  // ship "launcher\launcher.ini" on purpose
  bool keepVanished = false;      // no "remove" lines for files the release lost
  bool rehash = false;            // hash every served file, trusting no cache
};

struct PublishPlan {
  PatchManifest manifest;                   // as published, remove lines included
  std::string manifestText;                 // the bytes published as manifest.txt
  std::vector<const ManifestFile*> copies;  // new or changed, each path once
  std::uint64_t copyBytes = 0;
  std::size_t unchanged = 0;              // already in the web root with the listed size and MD5
  bool cacheVouchedForAll = false;        // no file had to be read to know it unchanged
  std::vector<std::string> addedRemoves;  // "remove" lines added for vanished files
  PatchManifest live;                     // what the web root served before (may be empty)
  bool hadLive = false;
  // Nothing to copy, the live manifest is this one and its release is kept.
  bool noChange = false;
};

using PublishProgress = std::function<void(std::size_t filesDone, std::uint64_t bytesDone)>;

// Why the release at RELEASE_DIR cannot be published, or an empty text:
// reads its manifest.txt, refuses what the launcher refuses, launcher state
// files, "launcher\launcher.ini" (unless allowed), manifest.txt itself and
// paths under the release history.
std::string ReadReleaseManifest(const std::string& releaseDir, const PublishRules& rules,
                                std::string* text, PatchManifest* manifest);

// Plans the publish of `text`/`manifest` into the web root (native, ending
// in its separator): adds the remove lines, finds which files the web root
// lacks or holds with other bytes (trusting `cache` for files whose size and
// time it knows, unless rules.rehash).
void PlanPublish(std::string text, PatchManifest manifest, const std::string& webRoot,
                 const ServedFileCache& cache, const PublishRules& rules, unsigned threads,
                 PublishPlan* plan);

// Copies every planned file from the release into a temporary of the
// session, checks the copy against the manifest, makes it readable by
// everyone and renames it into place. Stops at the first failure (files
// already in place stay; nothing half-written does) with an error text.
bool CopyPlannedFiles(const PublishPlan& plan, const std::string& releaseDir,
                      PublishSession& session, unsigned threads, const PublishProgress& progress,
                      std::string* error);

// Makes every listed file and every folder above one (the web root too)
// readable by a web server running as another user. False with an error
// text naming the first entry that stays unreadable.
bool MakeListedFilesReadable(const std::string& webRoot, const PatchManifest& manifest,
                             std::string* error);

// Writes `text` into a temporary of the session and renames it onto
// WEBROOT/manifest.txt.
bool PlaceManifest(std::string_view text, PublishSession& session, std::string* error);

// The regular files under the web root that none of `manifests` lists
// ('\'-separated, sorted), leaving out the top-level manifest.txt and the
// release history. Symbolic links are neither followed nor listed. False
// when a folder cannot be read.
bool FindUnlistedFiles(const std::string& webRoot,
                       const std::vector<const PatchManifest*>& manifests,
                       std::vector<std::string>* unlisted, std::string* error);

// True for a name "<file>.publishing-<n>-<n>": a temporary that publish
// wrote beside its final name before temporaries moved out of the web root.
bool IsOldPublishTemporary(std::string_view relativePath);

// Deletes them and every folder that leaves empty (never the web root).
// Returns one error text per file that could not be deleted.
std::vector<std::string> DeleteFiles(const std::string& webRoot,
                                     const std::vector<std::string>& relativePaths);

// A copy of `text` with every "version" line giving `version` instead.
std::string WithVersion(std::string_view text, std::int32_t version);

// `text` with one "remove" line per path, before a closing "end" line when
// it has one, else at its end.
std::string WithRemoveLines(std::string text, const std::vector<std::string>& paths);

}  // namespace miren::tools
