// Copying a release into the folder a web server serves, in the order
// clients need: changed and new files first, each written beside its final
// name and renamed into place, then manifest.txt the same way, and only then
// (when asked) the removal of files the new manifest no longer lists.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "patch/manifest.h"

namespace miren::tools {

struct PublishPlan {
  PatchManifest manifest;
  std::string manifestText;                 // the bytes published as manifest.txt
  std::vector<const ManifestFile*> copies;  // new or changed, each path once
  std::uint64_t copyBytes = 0;
  std::size_t unchanged = 0;  // already in the web root with the listed size and MD5
};

using PublishProgress = std::function<void(std::size_t filesDone, std::uint64_t bytesDone)>;

// Reads RELEASE_DIR/manifest.txt and finds which of its files the web root
// lacks or holds with other bytes. False with an error text when the
// manifest cannot be read or used.
bool PlanPublish(const std::string& releaseDir, const std::string& webRoot, unsigned threads,
                 PublishPlan* plan, std::string* error);

// Copies every planned file from the release into the web root beside its
// final name, checks the copy against the manifest and renames it into
// place. Stops at the first failure (files already in place stay; nothing
// half-written does) with an error text.
bool CopyPlannedFiles(const PublishPlan& plan, const std::string& releaseDir,
                      const std::string& webRoot, unsigned threads, const PublishProgress& progress,
                      std::string* error);

// Writes manifest.txt beside its final name and renames it into place.
bool PlaceManifest(const PublishPlan& plan, const std::string& webRoot, std::string* error);

// The regular files under the web root that `manifest` does not list
// ('\'-separated, sorted), leaving out the top-level manifest.txt. Symbolic
// links are neither followed nor listed. False when a folder cannot be read.
bool FindUnlistedFiles(const std::string& webRoot, const PatchManifest& manifest,
                       std::vector<std::string>* unlisted, std::string* error);

// Deletes them and every folder that leaves empty (never the web root).
// Returns one error text per file that could not be deleted.
std::vector<std::string> DeleteFiles(const std::string& webRoot,
                                     const std::vector<std::string>& relativePaths);

}  // namespace miren::tools
