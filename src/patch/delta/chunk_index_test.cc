#include "patch/delta/chunk_index.h"

#include <gtest/gtest.h>

#include "patch/delta/chunk_pipeline.h"
#include "patch/delta/store_layout.h"
#include "platform/zstd_compress.h"

namespace miren::delta {
namespace {

ChunkEntry EntryFor(const std::string& content, std::uint32_t storedSize = 0) {
  ChunkEntry entry;
  EXPECT_TRUE(platform::ComputeSha256(content.data(), content.size(), &entry.sha256));
  entry.size = static_cast<std::uint32_t>(content.size());
  entry.storedSize = storedSize;
  return entry;
}

ChunkIndex TwoChunks() {
  ChunkIndex index;
  index.chunks = {EntryFor(std::string(70000, 'a'), 120), EntryFor("tail")};
  index.fileSize = 70004;
  return index;
}

TEST(ChunkIndexTest, DecodesWhatItEncodes) {
  const ChunkIndex index = TwoChunks();
  const std::string bytes = EncodeChunkIndex(index);
  EXPECT_EQ(bytes.size(), kIndexHeaderBytes + 2 * kIndexEntryBytes);
  ChunkIndex decoded;
  std::string error;
  ASSERT_TRUE(DecodeChunkIndex(bytes, &decoded, &error)) << error;
  EXPECT_EQ(decoded.params, index.params);
  EXPECT_EQ(decoded.fileSize, index.fileSize);
  ASSERT_EQ(decoded.chunks.size(), 2u);
  EXPECT_EQ(decoded.chunks[0].sha256, index.chunks[0].sha256);
  EXPECT_EQ(decoded.chunks[0].storedSize, 120u);
  EXPECT_EQ(decoded.chunks[1].size, 4u);
  EXPECT_FALSE(decoded.chunks[1].compressed());
}

TEST(ChunkIndexTest, RefusesHostileIndexes) {
  const std::string good = EncodeChunkIndex(TwoChunks());
  auto patched = [&](std::size_t at, std::string bytes) {
    std::string copy = good;
    copy.replace(at, bytes.size(), bytes);
    return copy;
  };
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "not an index"},
      {"other magic", patched(0, "XXXXXXXX"), "not an index"},
      {"unknown chunker", patched(8, std::string(1, '\x07')), "unknown chunking"},
      {"unknown table", patched(24, std::string(1, '\x01')), "unknown chunking"},
      {"huge count", patched(40, "\xff\xff\xff\x7f"), "length does not match its chunk count"},
      {"cut short", good.substr(0, good.size() - 1), "length does not match its chunk count"},
      {"chunk beyond the maximum", patched(kIndexHeaderBytes + 32, "\xff\xff\x7f"),
       "chunk size out of range"},
      {"empty chunk", patched(kIndexHeaderBytes + 32, std::string(3, '\0')),
       "chunk size out of range"},
      {"frame larger than zstd ever makes", patched(kIndexHeaderBytes + 35, "\xff\xff\x01"),
       "stored size out of range"},
      {"sizes not adding up", patched(32, "\x05"), "chunk sizes do not add up to the file size"},
      {"larger than the limit", std::string(kMaxIndexBytes + 1, '\0'), "too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChunkIndex index;
    std::string error;
    EXPECT_FALSE(DecodeChunkIndex(c.bytes, &index, &error));
    EXPECT_EQ(error, std::string("bad chunk index: ") + c.reason);
  }
}

TEST(UnpackChunkTest, TakesOnlyTheChunkTheIndexDescribes) {
  const std::string content(50000, 'q');
  const std::string frame = *platform::ZstdCompress(content, 3);
  const ChunkEntry compressed = EntryFor(content, static_cast<std::uint32_t>(frame.size()));
  std::string out;
  std::string error;
  ASSERT_TRUE(UnpackChunk(compressed, frame, &out, &error)) << error;
  EXPECT_EQ(out, content);
  ASSERT_TRUE(UnpackChunk(EntryFor(content), content, &out, &error)) << error;

  // A frame that holds more than the chunk: it never decompresses past the size.
  const std::string bigger = *platform::ZstdCompress(content + "more", 3);
  ChunkEntry lying = EntryFor(content, static_cast<std::uint32_t>(bigger.size()));
  std::string broken = frame;
  broken[broken.size() / 2] ^= 0x55;
  const struct {
    const char* name;
    ChunkEntry entry;
    std::string stored;
    std::string reason;
  } cases[] = {
      {"wrong stored size", compressed, frame + "x", "has the wrong size"},
      {"frame of more bytes", lying, bigger, "does not decompress to its size"},
      {"damaged frame", compressed, broken, "does not"},
      {"other bytes", EntryFor(content), std::string(50000, 'r'), "does not match its digest"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(UnpackChunk(c.entry, c.stored, &out, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(StoreLayoutTest, NamesChunksAndIndexesByTheirDigests) {
  const ChunkEntry raw = EntryFor("abc");
  const std::string hex = platform::Sha256Hex(raw.sha256);
  EXPECT_EQ(ChunkStorePath(raw), "delta-store/chunks/ba/" + hex + ".raw");
  EXPECT_EQ(ChunkStorePath(hex, true), "delta-store/chunks/ba/" + hex + ".zst");
  EXPECT_EQ(IndexStorePath(hex), "delta-store/indexes/" + hex + ".idx");
  EXPECT_TRUE(IsInStore("delta-store\\chunks\\x"));
  EXPECT_TRUE(IsInStore("delta-store"));
  EXPECT_FALSE(IsInStore("delta-stored\\x"));
  EXPECT_FALSE(IsInStore("data\\delta-store"));
}

}  // namespace
}  // namespace miren::delta
