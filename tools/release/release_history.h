// Earlier releases kept inside the web root, so that one command can make
// one live again: "releases/<version>/manifest.txt", the manifest as it was
// published, and "releases/<version>/files/...", each of its files (a second
// name of the served file where the file system allows, so an unchanged file
// costs no bytes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "patch/manifest.h"
#include "tools/release/publish_session.h"

namespace miren::tools {

inline constexpr char kReleasesFolder[] = "releases";

// True for "releases" and every path below it (without case): a release
// may not list them, and unlisted-file deletion leaves them alone.
bool IsReleaseHistoryPath(std::string_view relativePath);

// The versions kept under the web root (native, ending in its separator),
// lowest first; a folder whose manifest was never completed is not one.
std::vector<std::int32_t> KeptVersions(const std::string& webRoot);

std::string KeptManifestPath(const std::string& webRoot, std::int32_t version);
// The folder laid out as the release was: a release folder to copy from.
std::string KeptFilesFolder(const std::string& webRoot, std::int32_t version);

// True when releases/<version>/manifest.txt holds exactly `text`.
bool IsKept(const std::string& webRoot, std::int32_t version, std::string_view text);

// Keeps the release now in the web root: gives every file `manifest` lists
// a second name under releases/<version>/files (a copy where no hard link
// can be made), then writes the manifest `text` last. An earlier record of
// the same version is replaced. False with an error text.
bool KeepRelease(PublishSession& session, const PatchManifest& manifest, std::string_view text,
                 std::string* error);

// Deletes the kept releases beyond the newest `keep`, never `liveVersion`.
// Returns the versions deleted.
std::vector<std::int32_t> TrimHistory(const std::string& webRoot, std::size_t keep,
                                      std::int32_t liveVersion);

}  // namespace miren::tools
