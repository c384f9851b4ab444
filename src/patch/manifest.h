// The patch server's description of the game folder ("manifest.txt").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/digest_text.h"
#include "platform/sha256.h"

namespace miren {

struct ManifestFile {
  std::string path;  // relative to the game folder, '\' separators
  DigestText md5;    // 32 characters, lower-cased
  std::uint64_t size = 0;
  // From the "sha256" line of its path, when a signed manifest has one.
  std::optional<platform::Sha256Digest> sha256{};
};

// "delta <index sha256> <index size> <path>": the chunk index of the file
// version that the "file" line of the same path lists.
struct ManifestDelta {
  std::string path;         // as its file line spells it ('\' separators)
  std::string indexSha256;  // 64 lower-case hexadecimal characters
  std::uint64_t indexSize = 0;
};

struct PatchManifest {
  std::int32_t version = 0;
  bool maintenance = false;
  std::vector<ManifestFile> files;
  std::vector<std::string> removeList;
  std::vector<std::string> pruneList;
  std::vector<ManifestDelta> deltas;  // in manifest order; a reader of the old format has none
};

// Appends what the text describes to `manifest` and overwrites the scalars it
// meets; clears nothing. Returns true when at least one "version" line was
// read. Every stored path is non-empty, uses '\', does not start with '\',
// holds no ':', no control byte and no ".." component; files and remove entries name a file
// (no trailing '\', no final "." name); prune folders also have no "."
// component.
bool ParseManifest(std::string_view text, PatchManifest* manifest);

// True when the parser stores `path` ('\' separators) as a file path, as it
// stands: for paths read back from the launcher's own records.
bool IsStorableFilePath(std::string_view path);

// The name a file is downloaded under before it replaces the file.
inline constexpr char kPartSuffix[] = ".part";

// A path the file list contradicts itself about, as listed: the second
// entry of a path listed twice with another digest or size, or an entry
// "X.part" beside "X", which the download of X would overwrite. Paths
// compare case-insensitively. Empty when there is none.
std::string FindConflictingPath(const std::vector<ManifestFile>& files);

}  // namespace miren
