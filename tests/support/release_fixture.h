// A patch release for tests: game files laid out as a patch server serves
// them, with the "manifest.txt" that describes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace miren::testing {

struct ReleaseFile {
  std::string path;  // manifest-relative, '\' separators
  std::string contents;
};

// The MD5 digest of `data` as 32 lower-case hexadecimal characters.
std::string Md5Hex(std::string_view data);

// The manifest text of a release: "version", then one "file" line per file.
std::string ManifestText(std::int32_t version, const std::vector<ReleaseFile>& files);

// Writes every file and "manifest.txt" under `serverRoot` (a native folder
// ending in its separator) and returns the manifest text.
std::string WriteRelease(const std::string& serverRoot, std::int32_t version,
                         const std::vector<ReleaseFile>& files);

// `count` files of deterministic pseudo-random bytes, sizes cycling through
// `sizes`, under "data\<n>.bin".
std::vector<ReleaseFile> GeneratedFiles(int count, const std::vector<std::size_t>& sizes,
                                        std::uint32_t seed = 1);

}  // namespace miren::testing
