// The files of a release folder, as a manifest lists them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace miren::tools {

struct ReleaseFile {
  std::string relativePath;  // '\' separators, as in the manifest
  std::string nativePath;
  std::uint64_t size = 0;
};

struct ReleaseScan {
  std::vector<ReleaseFile> files;  // sorted by relativePath, byte by byte
  std::uint64_t totalBytes = 0;
  std::vector<std::string> warnings;  // skipped entries and names to look at
  std::vector<std::string> problems;  // names the launcher cannot take; each names the file
};

// Walks `root` (a native folder path) and every folder under it. Symbolic
// links are skipped with a warning, and so are a top-level "manifest.txt" and
// the file `skipNativePath` (the manifest being written), however either path
// is spelled. False with an error text when the root or a folder below it
// cannot be read: a manifest missing files would make clients prune them.
// Names the launcher would drop, misread or take for one file (case twins,
// X beside X.part) go to `problems`.
bool ScanRelease(const std::string& root, const std::string& skipNativePath, ReleaseScan* scan,
                 std::string* error);

}  // namespace miren::tools
