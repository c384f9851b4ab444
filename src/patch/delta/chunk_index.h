// The chunk index of one file version, in two levels so that a client
// fetches little of it for a small change. The index the manifest names
// holds the chunking and, for every group of up to kGroupChunks chunks in
// file order, the group's key (the SHA-256 of its chunks' digests and
// sizes), the SHA-256 of its part and its size. A part lists the group's
// chunks: SHA-256, size and stored size. A client that finds a group's
// chunks in a local file by its key never fetches its part. An index of the
// newer version also names a zstd dictionary that some of its frames were
// made with. Binary, little-endian; the README's "Delta delivery" section
// has the layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "patch/delta/chunker.h"
#include "platform/sha256.h"

namespace miren::delta {

inline constexpr char kIndexMagic[8] = {'M', 'R', 'N', 'I', 'D', 'X', '0', '2'};
// The version that names a dictionary: the header grows by its size and SHA-256.
inline constexpr char kDictionaryIndexMagic[8] = {'M', 'R', 'N', 'I', 'D', 'X', '0', '3'};
inline constexpr std::size_t kIndexHeaderBytes = 48;
inline constexpr std::size_t kDictionaryIndexHeaderBytes = 84;
inline constexpr std::size_t kGroupRecordBytes = 70;
inline constexpr std::size_t kPartEntryBytes = 38;
inline constexpr std::uint32_t kGroupChunks = 64;
// An index larger than this is refused unread (it would describe a file of
// terabytes).
inline constexpr std::uint64_t kMaxIndexBytes = 16u << 20;
// More chunks than this in one file are refused (32 GiB at the default size),
// so a hostile index cannot make the chunk list large.
inline constexpr std::uint64_t kMaxChunks = 1u << 20;
// A chunk whose stored form this client does not know (one it found in a
// local file by its group's key): it is never fetched.
inline constexpr std::uint32_t kUnknownStoredSize = 0xffffffffu;
// In a part of an index that names a dictionary, this bit of a stored size
// marks a frame made with the dictionary (the size is in the bits below).
inline constexpr std::uint32_t kWithDictionaryBit = 1u << 23;
// A dictionary larger than this is refused unfetched.
inline constexpr std::uint32_t kMaxDictionaryBytes = 1u << 20;

// For hash maps keyed by a digest: its first bytes are already uniform.
struct DigestHash {
  std::size_t operator()(const platform::Sha256Digest& digest) const {
    std::size_t hash = 0;
    for (std::size_t i = 0; i < sizeof hash; ++i) hash = (hash << 8) | digest[i];
    return hash;
  }
};

struct ChunkEntry {
  platform::Sha256Digest sha256{};
  std::uint32_t size = 0;        // bytes of the file this chunk holds
  std::uint32_t storedSize = 0;  // bytes of its zstd frame in the store; 0: stored as it is
  bool withDictionary = false;   // the frame needs the index's dictionary
  bool compressed() const { return storedSize != 0; }
};

// The zstd dictionary an index names; size 0: none.
struct IndexDictionary {
  platform::Sha256Digest sha256{};
  std::uint32_t size = 0;
  bool present() const { return size != 0; }
  bool operator==(const IndexDictionary&) const = default;
};

struct ChunkGroup {
  platform::Sha256Digest key{};   // GroupKey of its chunks
  platform::Sha256Digest part{};  // SHA-256 of its part's bytes
  std::uint32_t count = 0;        // chunks, 1..kGroupChunks
  std::uint32_t bytes = 0;        // bytes of the file they hold
};

// The index as the manifest names it.
struct TopIndex {
  ChunkParams params;
  IndexDictionary dictionary;
  std::uint64_t fileSize = 0;
  std::uint64_t chunkCount = 0;
  std::vector<ChunkGroup> groups;
};

// A file version's chunks, all of them, in file order.
struct ChunkIndex {
  ChunkParams params;
  IndexDictionary dictionary;
  std::uint64_t fileSize = 0;
  std::vector<ChunkEntry> chunks;
};

// SHA-256 over each chunk's digest followed by its size (3 bytes, little-endian).
platform::Sha256Digest GroupKey(const ChunkEntry* chunks, std::size_t count);

// The part of chunks[0..count) and its group.
std::string EncodeGroupPart(const ChunkEntry* chunks, std::size_t count);
ChunkGroup GroupOf(const ChunkEntry* chunks, std::size_t count);

// The groups and top index of a whole file's chunks; `parts` gets each
// group's part, in order.
TopIndex MakeTopIndex(const ChunkIndex& index, std::vector<std::string>* parts);
// The newer version only when the index names a dictionary, so that older
// launchers still read every index without one.
std::string EncodeTopIndex(const TopIndex& index);

// Decodes and checks a top index of either version: known chunking, a
// dictionary of 1 to kMaxDictionaryBytes where one is named, group records
// matching the length, every group but the last full, counts and sizes
// adding up. False with a reason otherwise.
bool DecodeTopIndex(std::string_view bytes, TopIndex* index, std::string* error);

// Decodes a group's part of `top` and checks it against the group: its
// digest, sizes within the chunking, stored sizes within zstd's bound, a
// dictionary's frames only where the index names one, its key. Appends the
// chunks to `chunks`.
bool DecodeGroupPart(std::string_view bytes, const ChunkGroup& group, const TopIndex& top,
                     std::vector<ChunkEntry>* chunks, std::string* error);

// The largest zstd frame a chunk of `size` bytes can need.
std::uint64_t MaxStoredSize(std::uint32_t size);

}  // namespace miren::delta
