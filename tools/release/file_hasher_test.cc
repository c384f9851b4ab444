/*
 * Runs HashFiles on small temporary trees to check that the digests do not depend on the number of
 * threads, that progress ends on the full totals, and that errors name the right file.
 */
#include "tools/release/file_hasher.h"

#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::tools {
namespace {

using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

TEST(HashFilesTest, GivesEachFileItsOwnDigestOnAnyNumberOfThreads) {
  ScopedTempDir dir;
  std::vector<ReleaseFile> files;
  // The first three have well-known MD5 values. The long one has none pinned (nullptr) and is only
  // compared between thread counts.
  const std::string contents[] = {"", "a", "abc", std::string(300000, 'x')};
  const char* expected[] = {"d41d8cd98f00b204e9800998ecf8427e", "0cc175b9c0f1b6a831c399e269772661",
                            "900150983cd24fb0d6963f7d28e17f72", nullptr};
  for (int copy = 0; copy < 25; ++copy) {
    for (size_t i = 0; i < std::size(contents); ++i) {
      const std::string name = std::to_string(copy) + "-" + std::to_string(i);
      WriteTestFile(dir.path(), name, contents[i]);
      files.push_back({name, dir.Native(name), contents[i].size()});
    }
  }
  std::vector<std::string> single;
  std::string error;
  ASSERT_TRUE(HashFiles(files, 1, nullptr, &single, &error)) << error;
  // 300 is more threads than there are files (100), so some workers have nothing to do.
  for (unsigned threads : {2u, 8u, 300u}) {
    SCOPED_TRACE(threads);
    std::size_t lastFiles = 0;
    std::uint64_t lastBytes = 0;
    std::vector<std::string> digests;
    ASSERT_TRUE(HashFiles(
        files, threads,
        [&](std::size_t done, std::uint64_t bytes) {
          EXPECT_GE(done, lastFiles);
          lastFiles = done;
          lastBytes = bytes;
        },
        &digests, &error))
        << error;
    EXPECT_EQ(digests, single);
    // The last progress call must come after all work: 100 files and 25 * 300,004 = 7,500,100
    // bytes.
    EXPECT_EQ(lastFiles, files.size());
    EXPECT_EQ(lastBytes, 25u * (0 + 1 + 3 + 300000));
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (expected[i % 4] != nullptr) {
      EXPECT_EQ(single[i], expected[i % 4]) << files[i].relativePath;
    }
  }
}

TEST(HashFilesTest, NamesTheFileThatIsMissingOrChanged) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "ok", "ok");
  WriteTestFile(dir.path(), "grown", "now longer");
  // gone.bin does not exist; "grown" has ten bytes on disk but is listed with three, as if it had
  // grown since the scan.
  const struct {
    ReleaseFile file;
    const char* error;
  } kCases[] = {
      {{"data\\gone.bin", dir.Native("gone.bin"), 1},
       "cannot read data\\gone.bin: No such file or directory"},
      {{"grown", dir.Native("grown"), 3}, "grown changed while it was being read"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.error);
    // A good file goes along, so the error must come from the bad one.
    std::vector<ReleaseFile> files = {{"ok", dir.Native("ok"), 2}, c.file};
    std::vector<std::string> digests;
    std::string error;
    EXPECT_FALSE(HashFiles(files, 2, nullptr, &digests, &error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(HashFilesTest, AnEmptyListIsDone) {
  std::vector<std::string> digests;
  std::string error;
  // No jobs counts as success, not as failure.
  EXPECT_TRUE(HashFiles({}, 4, nullptr, &digests, &error));
  EXPECT_TRUE(digests.empty());
}

}  // namespace
}  // namespace miren::tools
