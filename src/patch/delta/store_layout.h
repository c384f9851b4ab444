// Where chunks and indexes lie under the web root: content-addressed names
// that never change meaning, so any cache may keep them for good.
#pragma once

#include <string>
#include <string_view>

#include "patch/delta/chunk_index.h"

namespace miren::delta {

// The store's folder at the top of the web root.
inline constexpr char kStoreFolder[] = "delta-store";

// "delta-store/chunks/ab/<sha256>.zst" (a zstd frame) or ".raw" (the bytes
// as they are), with '/' separators: a URL path and, with '\', a manifest-style path.
// A frame made with `dictionary`: "<sha256>.<its SHA-256's first 16 hex>.zst".
std::string ChunkStorePath(const ChunkEntry& chunk, const IndexDictionary& dictionary);
std::string ChunkStorePath(std::string_view sha256Hex, bool compressed);
std::string DictionaryFrameStorePath(std::string_view sha256Hex,
                                     const platform::Sha256Digest& dictionary);
// "delta-store/dictionaries/<sha256>.dict".
std::string DictionaryStorePath(std::string_view sha256Hex);
// "delta-store/indexes/<sha256>.idx".
std::string IndexStorePath(std::string_view sha256Hex);
// "delta-store/parts/ab/<sha256>.part": one group's part of an index.
std::string PartStorePath(std::string_view sha256Hex);

// A store path with '\' separators, as platform::NativePath takes it.
std::string StorePathForNative(std::string_view storePath);

// True for a path (either separator) inside the store folder.
bool IsInStore(std::string_view relativePath);

}  // namespace miren::delta
