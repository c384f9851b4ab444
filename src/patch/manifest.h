// The patch server's description of the game folder ("manifest.txt").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "patch/manifest_file_list.h"

namespace miren {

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
  ManifestFileList files;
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

// The same, one line at a time (without its LF), for a text read as it
// arrives.
class ManifestLineParser {
 public:
  explicit ManifestLineParser(PatchManifest* manifest) : manifest_(manifest) {}
  void Line(std::string_view line);
  // True once a "version" line was read.
  bool valid() const { return valid_; }

 private:
  PatchManifest* manifest_;
  bool valid_ = false;
  std::string path_;  // reused for every file line
};

// True when the parser stores `path` ('\' separators) as a file path, as it
// stands: for paths read back from the launcher's own records.
bool IsStorableFilePath(std::string_view path);

// The name a file is downloaded under before it replaces the file.
inline constexpr char kPartSuffix[] = ".part";

// A path the file list contradicts itself about, as listed: the second
// entry of a path listed twice with another digest or size, or an entry
// "X.part" beside "X", which the download of X would overwrite. Paths
// compare case-insensitively. Empty when there is none.
std::string FindConflictingPath(const ManifestFileList& files);

}  // namespace miren
