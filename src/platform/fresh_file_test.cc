/*
 * Checks that creating a fresh file gives a new regular file whatever held the name, except a
 * folder, which makes it fail. Each round prepares one kind of entry, writes through the returned
 * object, closes it, then inspects the name and the files it could have affected.
 */
#include "platform/fresh_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::platform {
namespace {

TEST(CreateFreshFileTest, WhateverStoodAtTheNameMakesWayForANewFile) {
  for (const std::string kind :
       {"nothing", "old file", "symbolic link", "hard link", "named pipe", "dangling link"}) {
    SCOPED_TRACE(kind);
    testing::ScopedTempDir dir;
    // Made in every round, so the check at the end catches a write that went through either kind
    // of link.
    testing::WriteTestFile(dir.path(), "outside", "keep me");
    const std::string path = dir.Native("a.bin.part");
    if (kind == "old file") testing::WriteTestFile(dir.path(), "a.bin.part", "old and longer");
    if (kind == "symbolic link") testing::MakeSymlink(dir.Native("outside"), path);
    if (kind == "dangling link") testing::MakeSymlink(dir.Native("nowhere"), path);
    // Truncating in place would also empty "outside", as both names share one file; the old name
    // has to be removed first.
    if (kind == "hard link") std::filesystem::create_hard_link(dir.Native("outside"), path);
    if (kind == "named pipe") testing::MakeNamedPipe(path);
    std::unique_ptr<FreshFile> file = CreateFreshFile(path);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Write("new", 3));
    ASSERT_TRUE(file->Close());
    // `symlink_status` does not follow links, so a surviving link is not mistaken for a regular
    // file.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
    EXPECT_EQ(testing::ReadTestFile(path), "new");
    EXPECT_EQ(testing::ReadTestFile(dir.Native("outside")), "keep me");
    // Creating through the dangling link would have made its target appear.
    EXPECT_FALSE(testing::PathExists(dir.Native("nowhere")));
  }
}

// The folder is not empty, so the file inside shows that nothing was cleared on the way to the
// null result.
TEST(CreateFreshFileTest, AFolderAtTheNameStays) {
  testing::ScopedTempDir dir;
  testing::WriteTestFile(dir.path(), "a.bin.part/inside", "x");
  EXPECT_EQ(CreateFreshFile(dir.Native("a.bin.part")), nullptr);
  EXPECT_EQ(testing::ReadTestFile(dir.Native("a.bin.part/inside")), "x");
}

}  // namespace
}  // namespace miren::platform
