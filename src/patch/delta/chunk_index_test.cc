#include "patch/delta/chunk_index.h"

#include <gtest/gtest.h>

#include "patch/delta/chunk_pipeline.h"
#include "patch/delta/store_layout.h"
#include "platform/zstd_compress.h"
#include "platform/zstd_dictionary.h"

namespace miren::delta {
namespace {

ChunkEntry EntryFor(const std::string& content, std::uint32_t storedSize = 0) {
  ChunkEntry entry;
  EXPECT_TRUE(platform::ComputeSha256(content.data(), content.size(), &entry.sha256));
  entry.size = static_cast<std::uint32_t>(content.size());
  entry.storedSize = storedSize;
  return entry;
}

// 70 chunks: a full group and one of 6.
ChunkIndex SeventyChunks() {
  ChunkIndex index;
  for (int i = 0; i < 70; ++i) {
    index.chunks.push_back(
        EntryFor(std::string(1000 + i, static_cast<char>('a' + i % 26)), i % 2 == 0 ? 40 : 0));
    index.fileSize += index.chunks.back().size;
  }
  return index;
}

TEST(ChunkIndexTest, DecodesWhatItEncodesInTwoLevels) {
  const ChunkIndex index = SeventyChunks();
  std::vector<std::string> parts;
  const TopIndex top = MakeTopIndex(index, &parts);
  ASSERT_EQ(top.groups.size(), 2u);
  EXPECT_EQ(top.groups[0].count, kGroupChunks);
  EXPECT_EQ(top.groups[1].count, 6u);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[1].size(), 6 * kPartEntryBytes);
  const std::string bytes = EncodeTopIndex(top);
  EXPECT_EQ(bytes.size(), kIndexHeaderBytes + 2 * kGroupRecordBytes);

  TopIndex decoded;
  std::string error;
  ASSERT_TRUE(DecodeTopIndex(bytes, &decoded, &error)) << error;
  EXPECT_EQ(decoded.params, index.params);
  EXPECT_EQ(decoded.fileSize, index.fileSize);
  EXPECT_EQ(decoded.chunkCount, 70u);
  std::vector<ChunkEntry> chunks;
  for (std::size_t g = 0; g < 2; ++g) {
    ASSERT_TRUE(DecodeGroupPart(parts[g], decoded.groups[g], decoded, &chunks, &error)) << error;
  }
  ASSERT_EQ(chunks.size(), 70u);
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_EQ(chunks[i].sha256, index.chunks[i].sha256);
    EXPECT_EQ(chunks[i].size, index.chunks[i].size);
    EXPECT_EQ(chunks[i].storedSize, index.chunks[i].storedSize);
  }
  // The key binds the chunks' digests and sizes, not how they are stored.
  ChunkEntry restored = index.chunks[0];
  restored.storedSize = 0;
  std::vector<ChunkEntry> local = index.chunks;
  local[0] = restored;
  EXPECT_EQ(GroupKey(local.data(), kGroupChunks), top.groups[0].key);
  local[1].size += 1;
  EXPECT_NE(GroupKey(local.data(), kGroupChunks), top.groups[0].key);
}

TEST(ChunkIndexTest, RefusesHostileIndexesAndParts) {
  const ChunkIndex index = SeventyChunks();
  std::vector<std::string> parts;
  const TopIndex top = MakeTopIndex(index, &parts);
  const std::string good = EncodeTopIndex(top);
  auto patched = [](std::string bytes, std::size_t at, std::string with) {
    bytes.replace(at, with.size(), with);
    return bytes;
  };
  const std::size_t firstGroup = kIndexHeaderBytes;
  const std::size_t lastGroup = kIndexHeaderBytes + kGroupRecordBytes;
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } indexes[] = {
      {"empty", "", "not an index"},
      {"other magic", patched(good, 0, "XXXXXXXX"), "not an index"},
      {"unknown chunker", patched(good, 8, std::string(1, '\x07')), "unknown chunking"},
      {"unknown table", patched(good, 24, std::string(1, '\x01')), "unknown chunking"},
      {"huge group count", patched(good, 44, "\xff\xff\xff\x7f"),
       "length does not match its group count"},
      {"cut short", good.substr(0, good.size() - 1), "length does not match its group count"},
      {"a group of no chunks", patched(good, lastGroup + 64, std::string(2, '\0')),
       "group of a wrong chunk count"},
      {"a short group before the last", patched(good, firstGroup + 64, "\x05\x00"),
       "group of a wrong chunk count"},
      {"a group larger than its chunks can be", patched(good, lastGroup + 66, "\xff\xff\xff\x7f"),
       "group size out of range"},
      {"groups not adding up", patched(good, 32, "\x05"), "groups do not add up to the file"},
      {"too many chunks", patched(good, 40, std::string("\x01\x00\x10", 3)), "too many chunks"},
      {"larger than the limit", std::string(kMaxIndexBytes + 1, '\0'), "too large"},
  };
  for (const auto& c : indexes) {
    SCOPED_TRACE(c.name);
    TopIndex decoded;
    std::string error;
    EXPECT_FALSE(DecodeTopIndex(c.bytes, &decoded, &error));
    EXPECT_EQ(error, std::string("bad chunk index: ") + c.reason);
  }

  // A part is taken only as the one its group names; a group whose part
  // lies about its chunks (a publisher's fault) is refused as well.
  ChunkIndex lying = SeventyChunks();
  lying.chunks[66].size = kDefaultChunkParams.maxSize + 1;
  std::vector<std::string> lyingParts;
  const TopIndex lyingTop = MakeTopIndex(lying, &lyingParts);
  ChunkIndex frame = SeventyChunks();
  frame.chunks[65].storedSize = kWithDictionaryBit - 1;
  ChunkIndex marked = SeventyChunks();
  marked.chunks[65].withDictionary = true;
  std::vector<std::string> markedParts;
  const TopIndex markedTop = MakeTopIndex(marked, &markedParts);
  std::vector<std::string> frameParts;
  const TopIndex frameTop = MakeTopIndex(frame, &frameParts);
  const struct {
    const char* name;
    std::string part;
    ChunkGroup group;
    const char* reason;
  } cases[] = {
      {"another part", parts[0], top.groups[1], "a part is not the one its index names"},
      {"one byte changed", patched(parts[1], 3, "!"), top.groups[1],
       "a part is not the one its index names"},
      {"a chunk beyond the maximum", lyingParts[1], lyingTop.groups[1], "chunk size out of range"},
      {"a frame larger than zstd ever makes", frameParts[1], frameTop.groups[1],
       "stored size out of range"},
      {"a dictionary's frame in an index naming none", markedParts[1], markedTop.groups[1],
       "a dictionary's frame where there is none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ChunkEntry> chunks;
    std::string error;
    EXPECT_FALSE(DecodeGroupPart(c.part, c.group, top, &chunks, &error));
    EXPECT_EQ(error, std::string("bad chunk index: ") + c.reason);
  }
}

ChunkIndex WithDictionary(std::uint32_t size) {
  ChunkIndex index = SeventyChunks();
  index.dictionary.size = size;
  index.dictionary.sha256[0] = 0xd1;
  for (std::size_t i = 0; i < index.chunks.size(); i += 4) index.chunks[i].withDictionary = true;
  return index;
}

TEST(ChunkIndexTest, AnIndexNamingADictionaryIsTheNewerVersion) {
  const ChunkIndex index = WithDictionary(112640);
  std::vector<std::string> parts;
  const std::string bytes = EncodeTopIndex(MakeTopIndex(index, &parts));
  EXPECT_EQ(bytes.substr(0, 8), "MRNIDX03");
  EXPECT_EQ(bytes.size(), kDictionaryIndexHeaderBytes + 2 * kGroupRecordBytes);
  TopIndex decoded;
  std::string error;
  ASSERT_TRUE(DecodeTopIndex(bytes, &decoded, &error)) << error;
  EXPECT_EQ(decoded.dictionary, index.dictionary);
  std::vector<ChunkEntry> chunks;
  for (std::size_t g = 0; g < 2; ++g) {
    ASSERT_TRUE(DecodeGroupPart(parts[g], decoded.groups[g], decoded, &chunks, &error)) << error;
  }
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_EQ(chunks[i].withDictionary, index.chunks[i].withDictionary) << i;
    EXPECT_EQ(chunks[i].storedSize, index.chunks[i].storedSize) << i;
  }

  const std::string huge =
      EncodeTopIndex(MakeTopIndex(WithDictionary(kMaxDictionaryBytes + 1), &parts));
  std::string none = bytes;
  none.replace(48, 4, std::string(4, '\0'));
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"a dictionary beyond the limit", huge, "dictionary size out of range"},
      {"a dictionary of no bytes", none, "dictionary size out of range"},
      {"a header cut inside the dictionary's fields", bytes.substr(0, 60), "not an index"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(DecodeTopIndex(c.bytes, &decoded, &error));
    EXPECT_EQ(error, std::string("bad chunk index: ") + c.reason);
  }
}

// A dictionary trained on lines of game-like text, and text of the same kind.
std::string TrainedDictionary(std::uint64_t seed) {
  static const char* const kWords[] = {"sword ", "shield ", "potion ", "guild ", "dragon ",
                                       "quest ", "gold ",   "level ",  "mana\n"};
  std::string samples;
  std::vector<std::size_t> sizes;
  std::uint64_t state = seed;
  for (int s = 0; s < 200; ++s) {
    const std::size_t start = samples.size();
    for (int w = 0; w < 300; ++w) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      samples += kWords[(state >> 33) % 9];
      samples += std::to_string((state >> 40) % 1000);
    }
    sizes.push_back(samples.size() - start);
  }
  return platform::ZstdTrainDictionary(samples, sizes, 4096).value_or("");
}

TEST(UnpackChunkTest, AFrameMadeWithTheDictionaryNeedsThatDictionary) {
  const std::string bytes = TrainedDictionary(1);
  const std::string otherBytes = TrainedDictionary(2);
  ASSERT_FALSE(bytes.empty());
  ASSERT_NE(bytes, otherBytes);
  const auto compressor = platform::ZstdCompressorDictionary::Load(bytes, 19);
  const auto dictionary = platform::ZstdDecoderDictionary::Load(bytes);
  const auto other = platform::ZstdDecoderDictionary::Load(otherBytes);
  ASSERT_TRUE(compressor && dictionary && other);
  // Raw bytes would be taken as a content-only dictionary: refused.
  EXPECT_EQ(platform::ZstdDecoderDictionary::Load(std::string(4096, 'x')), nullptr);
  std::string damaged = bytes;
  damaged.resize(12);
  EXPECT_EQ(platform::ZstdDecoderDictionary::Load(damaged), nullptr);

  const std::string content = bytes.substr(bytes.size() / 2) + "the dragon's gold";
  const std::string frame = *compressor->Compress(content);
  ChunkEntry chunk = EntryFor(content, static_cast<std::uint32_t>(frame.size()));
  chunk.withDictionary = true;
  std::string out;
  std::string error;
  ASSERT_TRUE(UnpackChunk(chunk, frame, dictionary.get(), &out, &error)) << error;
  EXPECT_EQ(out, content);
  EXPECT_FALSE(UnpackChunk(chunk, frame, nullptr, &out, &error));
  EXPECT_FALSE(UnpackChunk(chunk, frame, other.get(), &out, &error));
  // A part that calls it a plain frame: decoded without the dictionary, it fails.
  chunk.withDictionary = false;
  EXPECT_FALSE(UnpackChunk(chunk, frame, dictionary.get(), &out, &error));
  EXPECT_NE(error.find("does not decompress to its size"), std::string::npos) << error;
}

TEST(UnpackChunkTest, TakesOnlyTheChunkTheIndexDescribes) {
  const std::string content(50000, 'q');
  const std::string frame = *platform::ZstdCompress(content, 3);
  const ChunkEntry compressed = EntryFor(content, static_cast<std::uint32_t>(frame.size()));
  std::string out;
  std::string error;
  ASSERT_TRUE(UnpackChunk(compressed, frame, nullptr, &out, &error)) << error;
  EXPECT_EQ(out, content);
  ASSERT_TRUE(UnpackChunk(EntryFor(content), content, nullptr, &out, &error)) << error;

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
    EXPECT_FALSE(UnpackChunk(c.entry, c.stored, nullptr, &out, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(StoreLayoutTest, NamesChunksAndIndexesByTheirDigests) {
  const ChunkEntry raw = EntryFor("abc");
  const std::string hex = platform::Sha256Hex(raw.sha256);
  EXPECT_EQ(ChunkStorePath(raw, {}), "delta-store/chunks/ba/" + hex + ".raw");
  EXPECT_EQ(ChunkStorePath(hex, true), "delta-store/chunks/ba/" + hex + ".zst");
  EXPECT_EQ(IndexStorePath(hex), "delta-store/indexes/" + hex + ".idx");
  IndexDictionary dictionary;
  dictionary.size = 1;
  dictionary.sha256 = EntryFor("dictionary").sha256;
  const std::string dictionaryHex = platform::Sha256Hex(dictionary.sha256);
  ChunkEntry framed = EntryFor("abc", 9);
  framed.withDictionary = true;
  EXPECT_EQ(ChunkStorePath(framed, dictionary),
            "delta-store/chunks/ba/" + hex + "." + dictionaryHex.substr(0, 16) + ".zst");
  EXPECT_EQ(DictionaryStorePath(dictionaryHex),
            "delta-store/dictionaries/" + dictionaryHex + ".dict");
  EXPECT_TRUE(IsInStore("delta-store\\chunks\\x"));
  EXPECT_TRUE(IsInStore("delta-store"));
  EXPECT_FALSE(IsInStore("delta-stored\\x"));
  EXPECT_FALSE(IsInStore("data\\delta-store"));
}

}  // namespace
}  // namespace miren::delta
