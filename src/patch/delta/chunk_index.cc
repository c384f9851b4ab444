#include "patch/delta/chunk_index.h"

#include <algorithm>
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

void PutDigest(std::string* out, const platform::Sha256Digest& digest) {
  out->append(reinterpret_cast<const char*>(digest.data()), digest.size());
}

platform::Sha256Digest GetDigest(std::string_view bytes, std::size_t at) {
  platform::Sha256Digest digest;
  std::memcpy(digest.data(), bytes.data() + at, digest.size());
  return digest;
}

bool Refuse(std::string* error, const char* reason) {
  *error = std::string("bad chunk index: ") + reason;
  return false;
}

}  // namespace

std::uint64_t MaxStoredSize(std::uint32_t size) {
  // zstd's ZSTD_COMPRESSBOUND, for inputs below 128 KiB and above.
  const std::uint64_t margin = size < (128u << 10) ? ((128u << 10) - size) >> 11 : 0;
  return std::uint64_t{size} + (size >> 8) + margin;
}

platform::Sha256Digest GroupKey(const ChunkEntry* chunks, std::size_t count) {
  std::string keyed;
  keyed.reserve(count * 35);
  for (std::size_t i = 0; i < count; ++i) {
    PutDigest(&keyed, chunks[i].sha256);
    PutLe(&keyed, chunks[i].size, 3);
  }
  platform::Sha256Digest digest{};
  platform::ComputeSha256(keyed.data(), keyed.size(), &digest);
  return digest;
}

std::string EncodeGroupPart(const ChunkEntry* chunks, std::size_t count) {
  std::string part;
  part.reserve(count * kPartEntryBytes);
  for (std::size_t i = 0; i < count; ++i) {
    PutDigest(&part, chunks[i].sha256);
    PutLe(&part, chunks[i].size, 3);
    PutLe(&part, chunks[i].storedSize | (chunks[i].withDictionary ? kWithDictionaryBit : 0), 3);
  }
  return part;
}

ChunkGroup GroupOf(const ChunkEntry* chunks, std::size_t count) {
  ChunkGroup group;
  group.key = GroupKey(chunks, count);
  const std::string part = EncodeGroupPart(chunks, count);
  platform::ComputeSha256(part.data(), part.size(), &group.part);
  group.count = static_cast<std::uint32_t>(count);
  for (std::size_t i = 0; i < count; ++i) group.bytes += chunks[i].size;
  return group;
}

TopIndex MakeTopIndex(const ChunkIndex& index, std::vector<std::string>* parts) {
  TopIndex top;
  top.params = index.params;
  top.dictionary = index.dictionary;
  top.fileSize = index.fileSize;
  top.chunkCount = index.chunks.size();
  for (std::size_t at = 0; at < index.chunks.size(); at += kGroupChunks) {
    const std::size_t count = std::min<std::size_t>(kGroupChunks, index.chunks.size() - at);
    top.groups.push_back(GroupOf(&index.chunks[at], count));
    parts->push_back(EncodeGroupPart(&index.chunks[at], count));
  }
  return top;
}

std::string EncodeTopIndex(const TopIndex& index) {
  const bool named = index.dictionary.present();
  std::string out(named ? kDictionaryIndexMagic : kIndexMagic, sizeof kIndexMagic);
  out.reserve(kDictionaryIndexHeaderBytes + index.groups.size() * kGroupRecordBytes);
  out.push_back(static_cast<char>(index.params.chunker));
  out.push_back(static_cast<char>(index.params.normalisation));
  PutLe(&out, 0, 2);
  PutLe(&out, index.params.minSize, 4);
  PutLe(&out, index.params.avgSize, 4);
  PutLe(&out, index.params.maxSize, 4);
  PutLe(&out, index.params.gearSeed, 8);
  PutLe(&out, index.fileSize, 8);
  PutLe(&out, index.chunkCount, 4);
  PutLe(&out, index.groups.size(), 4);
  if (named) {
    PutLe(&out, index.dictionary.size, 4);
    PutDigest(&out, index.dictionary.sha256);
  }
  for (const ChunkGroup& group : index.groups) {
    PutDigest(&out, group.key);
    PutDigest(&out, group.part);
    PutLe(&out, group.count, 2);
    PutLe(&out, group.bytes, 4);
  }
  return out;
}

bool DecodeTopIndex(std::string_view bytes, TopIndex* index, std::string* error) {
  if (bytes.size() > kMaxIndexBytes) return Refuse(error, "too large");
  const bool named = bytes.size() >= kDictionaryIndexHeaderBytes &&
                     std::memcmp(bytes.data(), kDictionaryIndexMagic, sizeof kIndexMagic) == 0;
  if (!named && (bytes.size() < kIndexHeaderBytes ||
                 std::memcmp(bytes.data(), kIndexMagic, sizeof kIndexMagic) != 0)) {
    return Refuse(error, "not an index");
  }
  const std::size_t header = named ? kDictionaryIndexHeaderBytes : kIndexHeaderBytes;
  index->dictionary = {};
  if (named) {
    index->dictionary.size = static_cast<std::uint32_t>(GetLe(bytes, 48, 4));
    index->dictionary.sha256 = GetDigest(bytes, 52);
    if (index->dictionary.size == 0 || index->dictionary.size > kMaxDictionaryBytes) {
      return Refuse(error, "dictionary size out of range");
    }
  }
  ChunkParams& params = index->params;
  params.chunker = static_cast<std::uint8_t>(bytes[8]);
  params.normalisation = static_cast<std::uint8_t>(bytes[9]);
  params.minSize = static_cast<std::uint32_t>(GetLe(bytes, 12, 4));
  params.avgSize = static_cast<std::uint32_t>(GetLe(bytes, 16, 4));
  params.maxSize = static_cast<std::uint32_t>(GetLe(bytes, 20, 4));
  params.gearSeed = GetLe(bytes, 24, 8);
  if (GetLe(bytes, 10, 2) != 0 || !IsKnownChunking(params)) {
    return Refuse(error, "unknown chunking");
  }
  index->fileSize = GetLe(bytes, 32, 8);
  index->chunkCount = GetLe(bytes, 40, 4);
  if (index->chunkCount > kMaxChunks) return Refuse(error, "too many chunks");
  const std::uint64_t groups = GetLe(bytes, 44, 4);
  if (groups * kGroupRecordBytes != bytes.size() - header) {
    return Refuse(error, "length does not match its group count");
  }
  index->groups.clear();
  index->groups.reserve(static_cast<std::size_t>(groups));
  std::uint64_t chunks = 0;
  std::uint64_t total = 0;
  for (std::size_t at = header; at < bytes.size(); at += kGroupRecordBytes) {
    ChunkGroup group;
    group.key = GetDigest(bytes, at);
    group.part = GetDigest(bytes, at + 32);
    group.count = static_cast<std::uint32_t>(GetLe(bytes, at + 64, 2));
    group.bytes = static_cast<std::uint32_t>(GetLe(bytes, at + 66, 4));
    const bool last = at + kGroupRecordBytes == bytes.size();
    if (group.count == 0 || group.count > kGroupChunks || (!last && group.count != kGroupChunks)) {
      return Refuse(error, "group of a wrong chunk count");
    }
    if (group.bytes < group.count || group.bytes > std::uint64_t{group.count} * params.maxSize) {
      return Refuse(error, "group size out of range");
    }
    chunks += group.count;
    total += group.bytes;
    index->groups.push_back(group);
  }
  if (chunks != index->chunkCount || total != index->fileSize) {
    return Refuse(error, "groups do not add up to the file");
  }
  return true;
}

bool DecodeGroupPart(std::string_view bytes, const ChunkGroup& group, const TopIndex& top,
                     std::vector<ChunkEntry>* chunks, std::string* error) {
  platform::Sha256Digest digest;
  if (bytes.size() != std::size_t{group.count} * kPartEntryBytes ||
      !platform::ComputeSha256(bytes.data(), bytes.size(), &digest) || digest != group.part) {
    return Refuse(error, "a part is not the one its index names");
  }
  const std::size_t first = chunks->size();
  std::uint64_t total = 0;
  for (std::size_t at = 0; at < bytes.size(); at += kPartEntryBytes) {
    ChunkEntry chunk;
    chunk.sha256 = GetDigest(bytes, at);
    chunk.size = static_cast<std::uint32_t>(GetLe(bytes, at + 32, 3));
    chunk.storedSize = static_cast<std::uint32_t>(GetLe(bytes, at + 35, 3));
    chunk.withDictionary = (chunk.storedSize & kWithDictionaryBit) != 0;
    chunk.storedSize &= ~kWithDictionaryBit;
    if (chunk.withDictionary && (!top.dictionary.present() || chunk.storedSize == 0)) {
      return Refuse(error, "a dictionary's frame where there is none");
    }
    if (chunk.size == 0 || chunk.size > top.params.maxSize) {
      return Refuse(error, "chunk size out of range");
    }
    if (chunk.storedSize > MaxStoredSize(chunk.size))
      return Refuse(error, "stored size out of range");
    total += chunk.size;
    chunks->push_back(chunk);
  }
  if (total != group.bytes || GroupKey(chunks->data() + first, group.count) != group.key) {
    return Refuse(error, "a part does not match its group");
  }
  return true;
}

}  // namespace miren::delta
