#include "patch/disk_room.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patch/patch_run.h"
#include "tests/support/files.h"
#include "tests/support/http_test_server.h"
#include "tests/support/release_fixture.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

using miren::testing::ScopedTempDir;

TEST(DiskRoomTest, CountsGrowthAndTheFilesBesideTheirPartsLessPartsOnDisk) {
  struct OnDisk {
    const char* path;
    std::size_t size;
  };
  const struct {
    const char* name;
    std::vector<std::uint64_t> newSizes;  // of a.bin, b.bin, ...
    std::vector<OnDisk> onDisk;
    std::int32_t threads;
    std::uint64_t need;
  } cases[] = {
      {"new files", {1000, 2000}, {}, 4, 3000},
      // The old file stays until its new one is whole.
      {"a file grows", {1000}, {{"a.bin", 400}}, 1, 1000},
      {"a file shrinks", {200}, {{"a.bin", 900}}, 1, 900},
      {"one thread: one old file at a time",
       {1000, 1000},
       {{"a.bin", 300}, {"b.bin", 700}},
       1,
       700 + 700 + 300},
      {"two threads: both at once",
       {1000, 1000},
       {{"a.bin", 300}, {"b.bin", 700}},
       2,
       700 + 300 + 700 + 300},
      {"a part already on disk", {1000}, {{"a.bin.part", 600}}, 1, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir game;
    PatchRunContext context;
    context.gameFolder = game.path();
    std::string text = "version 1\n";
    std::vector<std::size_t> needed;
    for (std::size_t i = 0; i < c.newSizes.size(); ++i) {
      text += "file " + std::string(32, '0') + " " + std::to_string(c.newSizes[i]) + " " +
              static_cast<char>('a' + i) + ".bin\n";
      needed.push_back(i);
    }
    ASSERT_TRUE(ParseManifest(text, &context.manifest));
    for (const OnDisk& file : c.onDisk) {
      miren::testing::WriteTestFile(game.path(), file.path, std::string(file.size, 'o'));
    }
    EXPECT_EQ(DiskRoomNeeded(context, needed, c.threads), c.need);
  }
}

TEST(DiskRoomTest, SizesReadAsInTheProgressTexts) {
  EXPECT_EQ(FormatDiskSize(0), "0.0 MB");
  EXPECT_EQ(FormatDiskSize(1572864), "1.5 MB");
  EXPECT_EQ(FormatDiskSize(1073741823), "1024.0 MB");
  EXPECT_EQ(FormatDiskSize(1073741824), "1.00 GB");
  EXPECT_EQ(FormatDiskSize(1125899906842624ull), "1048576.00 GB");
}

// A release larger than any volume: the run says so before it asks the
// server for anything, on every system.
TEST(DiskRoomTest, ARunThatCannotFitFailsAtOnceAndDownloadsNothing) {
  ScopedTempDir root;
  ScopedTempDir game;
  miren::testing::TestHttpServer server(root.path());
  const std::string small(1000, 's');
  PatchManifest manifest;
  ASSERT_TRUE(ParseManifest("version 3\nfile " + miren::testing::Md5Hex(small) +
                                " 1000 data/small.bin\nfile " + std::string(32, '0') +
                                " 1125899906842624 data/huge.bin\n",
                            &manifest));
  miren::testing::WriteTestFile(root.path(), "data/small.bin", small);
  PatchResult result;
  EXPECT_FALSE(RunPatchHeadless(server.BaseUrl(), game.path(), manifest, false, 4, &result));
  EXPECT_EQ(result.failure, FailureKind::kDiskFull);
  EXPECT_TRUE(result.error.starts_with("not enough disk space: need 1048576.00 GB, free "))
      << result.error;
  EXPECT_EQ(result.needed, 2);
  EXPECT_EQ(result.downloaded, 0);
  EXPECT_EQ(server.TotalRequests(), 0);
  EXPECT_FALSE(miren::testing::PathExists(game.Native("data/small.bin")));
  EXPECT_FALSE(miren::testing::PathExists(game.Native("launcher/version.txt")));
}

}  // namespace
}  // namespace miren
