// What the launcher remembers of the game folder between runs, in small
// text files under "launcher\": the digests it already computed, the version
// of the last successful run and the version the prune last ran for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "patch/file_cache.h"
#include "patch/manifest.h"

namespace miren {

// FileCache is keyed by the lower-cased manifest-relative path ('\'
// separators).

// `gameFolder` is a native path ending in its separator. Every operation
// fails silently: a missing or unreadable file only costs time or reads as 0.

// Where the file cache lives in a game folder.
inline constexpr char kFileCacheFile[] = "launcher\\filecache.txt";

// One line of "launcher\filecache.txt": "md5 size lastWriteTime path", the
// path as the manifest spells it, without the line's end.
struct FileCacheLine {
  char md5[64] = {};
  unsigned long long size = 0;
  unsigned long long lastWriteTime = 0;
  std::string_view path;  // into the line given, to its end (a NUL byte too)
};

// False for a line that is not of that form; the path may be empty.
bool ParseFileCacheLine(const std::string& line, FileCacheLine* parsed);

// Adds the entries of "launcher\filecache.txt" to `cache`.
void LoadFileCache(std::string_view gameFolder, FileCache* cache);

// Rewrites "launcher\filecache.txt": one line per manifest file that has an
// entry, in manifest order, with the path as the manifest writes it.
void SaveFileCache(std::string_view gameFolder, const ManifestFileList& files,
                   const FileCache& cache);

// The number in "launcher\version.txt", or 0.
std::int32_t ReadLocalVersion(std::string_view gameFolder);
// False when the file could not be written (the old one then stays), with
// the system's reason in LastSystemErrorText.
bool WriteLocalVersion(std::string_view gameFolder, std::int32_t version);

// The number in "launcher\pruned.txt", or 0.
std::int32_t ReadPrunedVersion(std::string_view gameFolder);
void WritePrunedVersion(std::string_view gameFolder, std::int32_t version);

}  // namespace miren
