#include "patch/delta/chunk_index.h"

#include <cstring>

namespace miren::delta {
namespace {

void PutLe(std::string* out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::uint64_t GetLe(std::string_view bytes, std::size_t at, int count) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i) {
    value |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  }
  return value;
}

}  // namespace

std::uint64_t MaxStoredSize(std::uint32_t size) {
  // zstd's ZSTD_COMPRESSBOUND for inputs below 128 KiB and above, in one form.
  const std::uint64_t margin = size < (128u << 10) ? ((128u << 10) - size) >> 11 : 0;
  return size + (size >> 8) + margin;
}

std::string EncodeChunkIndex(const ChunkIndex& index) {
  std::string out(kIndexMagic, sizeof kIndexMagic);
  out.reserve(kIndexHeaderBytes + index.chunks.size() * kIndexEntryBytes);
  out.push_back(static_cast<char>(index.params.chunker));
  out.push_back(static_cast<char>(index.params.normalisation));
  PutLe(&out, 0, 2);
  PutLe(&out, index.params.minSize, 4);
  PutLe(&out, index.params.avgSize, 4);
  PutLe(&out, index.params.maxSize, 4);
  PutLe(&out, index.params.gearSeed, 8);
  PutLe(&out, index.fileSize, 8);
  PutLe(&out, index.chunks.size(), 4);
  for (const ChunkEntry& chunk : index.chunks) {
    out.append(reinterpret_cast<const char*>(chunk.sha256.data()), chunk.sha256.size());
    PutLe(&out, chunk.size, 3);
    PutLe(&out, chunk.storedSize, 3);
  }
  return out;
}

bool DecodeChunkIndex(std::string_view bytes, ChunkIndex* index, std::string* error) {
  auto refuse = [error](std::string reason) {
    *error = "bad chunk index: " + std::move(reason);
    return false;
  };
  if (bytes.size() > kMaxIndexBytes) return refuse("too large");
  if (bytes.size() < kIndexHeaderBytes ||
      std::memcmp(bytes.data(), kIndexMagic, sizeof kIndexMagic) != 0) {
    return refuse("not an index");
  }
  ChunkParams& params = index->params;
  params.chunker = static_cast<std::uint8_t>(bytes[8]);
  params.normalisation = static_cast<std::uint8_t>(bytes[9]);
  params.minSize = static_cast<std::uint32_t>(GetLe(bytes, 12, 4));
  params.avgSize = static_cast<std::uint32_t>(GetLe(bytes, 16, 4));
  params.maxSize = static_cast<std::uint32_t>(GetLe(bytes, 20, 4));
  params.gearSeed = GetLe(bytes, 24, 8);
  if (GetLe(bytes, 10, 2) != 0 || !IsKnownChunking(params)) return refuse("unknown chunking");
  index->fileSize = GetLe(bytes, 32, 8);
  const std::uint64_t count = GetLe(bytes, 40, 4);
  if (count * kIndexEntryBytes != bytes.size() - kIndexHeaderBytes) {
    return refuse("length does not match its chunk count");
  }
  index->chunks.clear();
  index->chunks.reserve(static_cast<std::size_t>(count));
  std::uint64_t total = 0;
  for (std::size_t at = kIndexHeaderBytes; at < bytes.size(); at += kIndexEntryBytes) {
    ChunkEntry chunk;
    std::memcpy(chunk.sha256.data(), bytes.data() + at, chunk.sha256.size());
    chunk.size = static_cast<std::uint32_t>(GetLe(bytes, at + 32, 3));
    chunk.storedSize = static_cast<std::uint32_t>(GetLe(bytes, at + 35, 3));
    if (chunk.size == 0 || chunk.size > params.maxSize) return refuse("chunk size out of range");
    if (chunk.storedSize > MaxStoredSize(chunk.size)) return refuse("stored size out of range");
    total += chunk.size;
    index->chunks.push_back(chunk);
  }
  if (total != index->fileSize) return refuse("chunk sizes do not add up to the file size");
  return true;
}

}  // namespace miren::delta
