// What publish last saw of each file it put into a web root: size,
// last-write time and MD5, kept beside the web root so that a publish that
// changes nothing reads no file (the launcher's file cache does the same).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "patch/manifest.h"

namespace miren::tools {

struct ServedFileFacts {
  std::uint64_t size = 0;
  std::uint64_t lastWriteTime = 0;
  std::string md5;
};

// Where the cache of a web root lives: in its staging folder (ending in the
// separator), which the server never hands out.
inline std::string ServedFileCachePath(const std::string& stagingFolder) {
  return stagingFolder + "served-files.txt";
}

// Keyed by the manifest path as listed.
using ServedFileCache = std::map<std::string, ServedFileFacts>;

// Lines "md5 size time path"; a missing file or a bad line only costs a
// hash.
ServedFileCache LoadServedFileCache(const std::string& path);

// Records every listed file of `manifest` under `webRoot` (native, ending
// in its separator) whose size is the listed one, with the listed digest.
// Call it only after each such file was checked or copied and checked.
bool SaveServedFileCache(const std::string& path, const std::string& webRoot,
                         const PatchManifest& manifest);

// True when the cache vouches for the file at `nativePath`: its size and
// last-write time are the recorded ones and so is `md5`.
bool CacheVouchesFor(const ServedFileCache& cache, const ManifestFile& file,
                     const std::string& nativePath);

}  // namespace miren::tools
