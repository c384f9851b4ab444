// Writing the chunk store under a web root: every file of a release cut
// with the launcher's own chunker, each new chunk stored once under its
// SHA-256 (as a zstd frame, or as it is where compression does not pay),
// one index per file version, and the manifest's "delta" lines that name
// the indexes. The README's "Delta delivery" section has the layout.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "patch/delta/chunk_index.h"
#include "patch/manifest.h"
#include "platform/file_lock.h"

namespace miren::tools {

// zstd level of stored chunks.
inline constexpr int kChunkZstdLevel = 19;
// Files smaller than this get no index: one request for the whole file is cheaper.
inline constexpr std::uint64_t kMinIndexedFileBytes = 262144;

struct StoreStats {
  std::size_t files = 0;          // files given an index
  std::size_t chunks = 0;         // chunks of those files
  std::size_t chunksWritten = 0;  // chunks new to the store
  std::uint64_t rawBytes = 0;     // bytes of those files
  std::uint64_t storedBytes = 0;  // store bytes their chunks and indexes take, new or not
};

// Names of temporaries that the web server does not serve (a publish
// session's); none given: temporaries go beside their final names.
using TemporaryNamer = std::function<std::string()>;

// True when compressing `size` bytes to `compressed` bytes pays: it saves
// at least a sixteenth.
bool CompressionPays(std::size_t size, std::size_t compressed);

// Cuts the file at the native path `source`, adds its chunks that the
// store lacks, and writes its index into the store. Sets *delta's index
// fields (not its path). Chunks are compressed on `threads` threads. Keeps
// the dictionary `previous` (the live index's of the file, none: size 0)
// when the store holds it, else may train one. Fails when the file is not
// the manifest's (`expected` size and MD5).
bool StoreFile(const std::string& webRoot, const std::string& source, const ManifestFile& expected,
               unsigned threads, const delta::IndexDictionary& previous, ManifestDelta* delta,
               StoreStats* stats, std::string* error, const TemporaryNamer& temporaries = {});

// The store's lock, held by whoever writes or deletes in the store.
bool LockStore(const std::string& webRoot, platform::FileLock* lock, std::string* error);

using StoreProgress = std::function<void(std::size_t filesDone, std::uint64_t bytesDone)>;

// StoreFile for every file of `manifest` of at least kMinIndexedFileBytes
// (each path once), read from `sourceRoot` (a release folder or the web root
// itself), each keeping the dictionary that the web root's manifest in place
// names for it. Fills `deltas` in manifest order. The caller holds the store's lock.
bool StoreRelease(const std::string& sourceRoot, const std::string& webRoot,
                  const PatchManifest& manifest, unsigned threads,
                  std::vector<ManifestDelta>* deltas, StoreStats* stats,
                  const StoreProgress& progress, std::string* error,
                  const TemporaryNamer& temporaries = {});

// `manifestText` with its "delta" lines replaced by `deltas`, each spelled
// with its file line's path, after the "sha256" lines and before any
// "signed", "end" or "signature" line, with the text's own line ends. False
// when the text is signed and the lines would change what it signs.
bool WithDeltaLines(std::string_view manifestText, const std::vector<ManifestDelta>& deltas,
                    std::string* result, std::string* error);

// Reads the index named `sha256Hex` from the store under `root` with all
// its parts, checked; adds the parts' file names to `partNames` (may be null).
bool ReadWholeIndex(const std::string& root, const std::string& sha256Hex, delta::ChunkIndex* index,
                    std::set<std::string>* partNames);

// Records the indexes a published release uses, for gc:
// "delta-store/releases/NNNNNNNN.txt".
bool RecordRelease(const std::string& webRoot, std::int32_t version,
                   const std::vector<ManifestDelta>& deltas, std::string* error);

}  // namespace miren::tools
