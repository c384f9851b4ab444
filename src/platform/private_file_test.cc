#include "platform/private_file.h"

#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::platform {
namespace {

using miren::testing::ReadTestFile;
using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

TEST(PrivateFileTest, OnlyTheOwnerCanReadTheNewFile) {
  ScopedTempDir folder;
  const std::string path = folder.Native("key.txt");
  std::string error;
  ASSERT_TRUE(WritePrivateFile(path, "secret\n", &error)) << error;
  EXPECT_EQ(ReadTestFile(path), "secret\n");
  EXPECT_TRUE(IsPrivateFile(path));

  WriteTestFile(folder.path(), "plain.txt", "x");
  EXPECT_FALSE(IsPrivateFile(folder.Native("plain.txt")));
}

TEST(PrivateFileTest, NeverOverwritesWhatStandsThere) {
  ScopedTempDir folder;
  WriteTestFile(folder.path(), "key.txt", "old key");
  std::string error;
  EXPECT_FALSE(WritePrivateFile(folder.Native("key.txt"), "new key", &error));
  EXPECT_EQ(error.rfind("cannot write " + folder.Native("key.txt") + ": ", 0), 0u) << error;
  EXPECT_EQ(ReadTestFile(folder.Native("key.txt")), "old key");
  EXPECT_FALSE(WritePrivateFile(folder.Native("missing/key.txt"), "x", &error));
}

}  // namespace
}  // namespace miren::platform
