#include "patch/delta/local_cut.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "patch/delta/chunk_test_data.h"
#include "patch/delta/file_cutter.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::delta {
namespace {

bool SameChunks(const std::vector<LocalChunk>& a, const std::vector<LocalChunk>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].offset != b[i].offset || a[i].size != b[i].size || a[i].sha256 != b[i].sha256) {
      return false;
    }
  }
  return true;
}

// Segments far smaller than a head of chunks, so threads meet across
// several of them, and segments of a few dozen chunks.
TEST(LocalCutTest, SegmentsCutOnManyThreadsJoinIntoTheChunksOfOneThread) {
  struct Case {
    const char* name;
    std::size_t size;
    unsigned threads;
    std::uint64_t minSegment;
  };
  const Case cases[] = {
      {"segments of about 40 chunks", 4u << 20, 8, 128u << 10},
      {"segments shorter than one chunk's reach", 1u << 20, 13, 20u << 10},
      {"more threads than segments", 1u << 20, 64, 300u << 10},
      {"one segment", 1u << 20, 4, 1u << 20},
  };
  miren::testing::ScopedTempDir folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    miren::testing::WriteTestFile(folder.path(), "local.bin", Noise(c.size, c.size + c.threads));
    const std::string path = folder.path() + "local.bin";
    const std::vector<LocalChunk> one = CutLocalFile(path, SmallChunks(), {});
    const std::vector<LocalChunk> many =
        CutLocalFile(path, SmallChunks(), {}, CutPlan{c.threads, c.minSegment});
    ASSERT_GT(one.size(), 100u);
    EXPECT_EQ(one.back().offset + one.back().size, c.size);
    EXPECT_TRUE(SameChunks(one, many));
  }
}

// Long runs without a cut point: threads starting inside one cannot meet
// the cuts before them until it ends. What they give is still a pool of
// true chunks, in order, with no byte in two of them.
TEST(LocalCutTest, SegmentsThatNeverMeetStillGiveTrueChunks) {
  std::string bytes;
  for (int i = 0; i < 6; ++i) {
    bytes += Noise(100u << 10, static_cast<std::uint64_t>(i));
    bytes += std::string(3u << 20, '\0');
  }
  miren::testing::ScopedTempDir folder;
  miren::testing::WriteTestFile(folder.path(), "local.bin", bytes);
  const std::vector<LocalChunk> many =
      CutLocalFile(folder.path() + "local.bin", SmallChunks(), {}, CutPlan{8, 1u << 20});
  ASSERT_FALSE(many.empty());
  std::uint64_t end = 0;
  for (const LocalChunk& chunk : many) {
    ASSERT_GE(chunk.offset, end);
    ASSERT_LE(chunk.offset + chunk.size, bytes.size());
    platform::Sha256Digest digest;
    ASSERT_TRUE(platform::ComputeSha256(bytes.data() + chunk.offset, chunk.size, &digest));
    ASSERT_EQ(digest, chunk.sha256) << "at " << chunk.offset;
    end = chunk.offset + chunk.size;
  }
  EXPECT_EQ(end, bytes.size());
}

TEST(LocalCutTest, AMissingFileHasNoChunks) {
  miren::testing::ScopedTempDir folder;
  EXPECT_TRUE(
      CutLocalFile(folder.path() + "missing.bin", SmallChunks(), {}, CutPlan{4, 1}).empty());
}

}  // namespace
}  // namespace miren::delta
