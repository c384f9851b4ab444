#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/private_file.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::platform {
namespace {

using miren::testing::ScopedTempDir;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(PrivateFilePosixTest, ModeIsExactly0600WhateverTheUmask) {
  ScopedTempDir folder;
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
    SCOPED_TRACE(mask);
    const mode_t previous = umask(mask);
    const std::string path = folder.Native("key" + std::to_string(mask));
    std::string error;
    const bool written = WritePrivateFile(path, "secret", &error);
    umask(previous);
    ASSERT_TRUE(written) << error;
    EXPECT_EQ(ModeOf(path), 0600u);
  }
}

TEST(PrivateFilePosixTest, ALinkAtTheNameIsNotFollowed) {
  ScopedTempDir folder;
  miren::testing::WriteTestFile(folder.path(), "elsewhere.txt", "kept");
  miren::testing::MakeSymlink(folder.Native("elsewhere.txt"), folder.Native("key"));
  miren::testing::MakeSymlink(folder.Native("nothing-here"), folder.Native("dangling"));
  std::string error;
  EXPECT_FALSE(WritePrivateFile(folder.Native("key"), "secret", &error));
  EXPECT_FALSE(WritePrivateFile(folder.Native("dangling"), "secret", &error));
  EXPECT_FALSE(miren::testing::PathExists(folder.Native("nothing-here")));
  EXPECT_EQ(miren::testing::ReadTestFile(folder.Native("elsewhere.txt")), "kept");
}

}  // namespace
}  // namespace miren::platform
