// The chunk index of one file version: the chunking it was cut with and,
// in file order, every chunk's SHA-256, size and stored size. Binary,
// little-endian; the README's "Delta delivery" section has the layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "patch/delta/chunker.h"
#include "platform/sha256.h"

namespace miren::delta {

inline constexpr char kIndexMagic[8] = {'M', 'R', 'N', 'I', 'D', 'X', '0', '1'};
inline constexpr std::size_t kIndexHeaderBytes = 44;
inline constexpr std::size_t kIndexEntryBytes = 38;
// An index larger than this is refused unread (it would describe a file of
// about 27 GiB at the default chunk size).
inline constexpr std::uint64_t kMaxIndexBytes = 16u << 20;

struct ChunkEntry {
  platform::Sha256Digest sha256{};
  std::uint32_t size = 0;        // bytes of the file this chunk holds
  std::uint32_t storedSize = 0;  // bytes of its zstd frame in the store; 0: stored as it is
  bool compressed() const { return storedSize != 0; }
};

struct ChunkIndex {
  ChunkParams params;
  std::uint64_t fileSize = 0;
  std::vector<ChunkEntry> chunks;
};

std::string EncodeChunkIndex(const ChunkIndex& index);

// Decodes and checks an index: known chunking, entry count matching the
// length, every size from 1 to the chunking's maximum, stored sizes no
// larger than zstd's bound for the chunk, sizes adding up to the file size.
// False with a reason otherwise; `index` is then unspecified.
bool DecodeChunkIndex(std::string_view bytes, ChunkIndex* index, std::string* error);

// The largest zstd frame a chunk of `size` bytes can need.
std::uint64_t MaxStoredSize(std::uint32_t size);

}  // namespace miren::delta
