#include "patch/delta/chunker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "patch/delta/chunk_test_data.h"

namespace miren::delta {
namespace {

// Offsets where chunks end, cutting `data` as a stream is cut.
std::vector<std::uint64_t> Cuts(const std::string& data, const ChunkParams& params) {
  const Chunker chunker(params);
  std::vector<std::uint64_t> cuts;
  std::size_t at = 0;
  while (at < data.size()) {
    at +=
        chunker.NextCut(reinterpret_cast<const unsigned char*>(data.data()) + at, data.size() - at);
    cuts.push_back(at);
  }
  return cuts;
}

// The chunking as the store's format defines it, a byte at a time.
std::vector<std::uint64_t> ReferenceCuts(const std::string& data, const ChunkParams& p) {
  std::uint64_t gear[256];
  std::uint64_t state = p.gearSeed;
  for (std::uint64_t& word : gear) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    word = z ^ (z >> 31);
  }
  unsigned bits = 0;
  while ((1u << bits) < p.avgSize) ++bits;
  const std::uint64_t before = ~std::uint64_t{0} << (64 - (bits + p.normalisation));
  const std::uint64_t after = ~std::uint64_t{0} << (64 - (bits - p.normalisation));
  std::vector<std::uint64_t> cuts;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = std::min<std::size_t>(data.size(), start + p.maxSize);
    std::uint64_t hash = 0;
    for (std::size_t i = start + p.minSize; i < end; ++i) {
      hash = (hash << 1) + gear[static_cast<unsigned char>(data[i])];
      if ((hash & (i - start < p.avgSize ? before : after)) == 0) {
        end = i + 1;
        break;
      }
    }
    cuts.push_back(end);
    start = end;
  }
  return cuts;
}

TEST(ChunkerTest, CutsWhereTheFormatSays) {
  ChunkParams odd = SmallChunks();
  odd.minSize = 1025;  // the scan starts on an odd offset
  odd.maxSize = 8191;  // and may end on one
  ChunkParams flat = SmallChunks();
  flat.normalisation = 0;
  ChunkParams steep = kDefaultChunkParams;
  steep.normalisation = 4;
  // Text repeats and runs of one byte keep the hash from cutting, so the
  // maximum size cuts too.
  std::string text;
  while (text.size() < 600000) text += "the quick brown fox jumps over the lazy dog; ";
  const std::string mixed = Noise(300000, 7) + std::string(300000, 'a') + text;
  for (const ChunkParams& params : {kDefaultChunkParams, SmallChunks(), odd, flat, steep}) {
    for (const std::string& data : {Noise(2'000'000, 3), mixed, Noise(params.minSize + 1, 5)}) {
      EXPECT_EQ(Cuts(data, params), ReferenceCuts(data, params))
          << "avg " << params.avgSize << " min " << params.minSize << " max " << params.maxSize
          << " norm " << int{params.normalisation};
    }
  }
}

TEST(ChunkerTest, ChunksStayWithinTheirSizesAndNearTheAverage) {
  const ChunkParams params = SmallChunks();
  const std::string data = Noise(2 << 20, 1);
  const std::vector<std::uint64_t> cuts = Cuts(data, params);
  std::uint64_t previous = 0;
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    const std::uint64_t size = cuts[i] - previous;
    EXPECT_LE(size, params.maxSize);
    if (i + 1 < cuts.size()) {
      EXPECT_GT(size, params.minSize);
    }
    previous = cuts[i];
  }
  EXPECT_EQ(cuts.back(), data.size());
  const double average = static_cast<double>(data.size()) / static_cast<double>(cuts.size());
  EXPECT_GT(average, params.avgSize * 0.75);
  EXPECT_LT(average, params.avgSize * 1.5);
}

TEST(ChunkerTest, AnEditMovesOnlyTheCutsNearIt) {
  const ChunkParams params = SmallChunks();
  const std::string original = Noise(1 << 20, 2);
  struct Case {
    const char* name;
    std::size_t at;
    std::size_t removed;
    std::string inserted;
  };
  const Case cases[] = {
      {"one byte changed", 300000, 1, "x"},
      {"64 bytes changed in place", 500000, 64, std::string(64, 'e')},
      {"one byte inserted", 400000, 0, "y"},
      {"150 KiB inserted", 600000, 0, Noise(150 << 10, 3)},
      {"one byte deleted", 200000, 1, ""},
      {"20 KiB deleted", 700000, 20 << 10, ""},
      {"at the very start", 0, 0, "head"},
      {"at the very end", original.size(), 0, "tail"},
  };
  const std::vector<std::uint64_t> before = Cuts(original, params);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string edited = original;
    edited.replace(c.at, c.removed, c.inserted);
    const std::vector<std::uint64_t> after = Cuts(edited, params);
    // Cuts before the edit stay where they were; after it, they stay where
    // they were shifted by the change of length.
    const std::int64_t shift =
        static_cast<std::int64_t>(c.inserted.size()) - static_cast<std::int64_t>(c.removed);
    std::set<std::uint64_t> expected;
    for (std::uint64_t cut : before) {
      if (cut < c.at) expected.insert(cut);
      if (cut >= c.at + c.removed) expected.insert(static_cast<std::uint64_t>(cut + shift));
    }
    std::size_t kept = 0;
    for (std::uint64_t cut : after) kept += expected.count(cut);
    // Apart from the chunks the edit touched, the few after it before the
    // cuts fall in step again, and the inserted bytes' own, every chunk is
    // found again.
    const std::size_t touched = 4 + c.inserted.size() / params.minSize;
    EXPECT_GE(kept + touched, after.size()) << kept << " of " << after.size();
    EXPECT_GE(kept + touched, before.size()) << kept << " of " << before.size();
  }
}

TEST(ChunkerTest, OnlyTheKnownChunkingIsAccepted) {
  EXPECT_TRUE(IsKnownChunking(kDefaultChunkParams));
  EXPECT_TRUE(IsKnownChunking(SmallChunks()));
  auto with = [](auto change) {
    ChunkParams params = kDefaultChunkParams;
    change(params);
    return params;
  };
  const ChunkParams unknown[] = {
      with([](ChunkParams& p) { p.chunker = 2; }),
      with([](ChunkParams& p) { p.gearSeed ^= 1; }),
      with([](ChunkParams& p) { p.avgSize = 65535; }),
      with([](ChunkParams& p) { p.avgSize = 2048; }),
      with([](ChunkParams& p) { p.minSize = 512; }),
      with([](ChunkParams& p) { p.minSize = p.avgSize; }),
      with([](ChunkParams& p) { p.maxSize = p.avgSize; }),
      with([](ChunkParams& p) { p.maxSize = kLargestChunk + 1; }),
      with([](ChunkParams& p) { p.normalisation = 5; }),
  };
  for (const ChunkParams& params : unknown) EXPECT_FALSE(IsKnownChunking(params));
}

}  // namespace
}  // namespace miren::delta
