/*
 * Runs ReplaceFileContents on real files, in a fresh temporary folder for each test, and reads the
 * results back. Listing the folder afterwards shows whether a helper file was left behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::platform {
namespace {

using Files = std::vector<std::string>;

mode_t Permissions(const std::string& path) {
  struct stat st;
  EXPECT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type bits: a regular file's 0100640 becomes 0640.
  return st.st_mode & 07777;
}

TEST(ReplaceFileContentsTest, CreatesOrReplacesAndLeavesNoTemporaryFile) {
  testing::ScopedTempDir dir;
  const std::string path = dir.Native("settings.ini");
  // The explicit length (3 + 2 + 1 + 4 = 10) keeps the zero byte and what follows; a bare literal
  // would end at the zero.
  ASSERT_TRUE(ReplaceFileContents(path, std::string("new\r\n\0file", 10)));
  EXPECT_EQ(testing::ReadTestFile(path), std::string("new\r\n\0file", 10));

  // A mode unlike the usual 0644 or 0600 of new files, so the check below shows that it was
  // carried over.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(ReplaceFileContents(path, "second"));
  EXPECT_EQ(testing::ReadTestFile(path), "second");
  EXPECT_EQ(Permissions(path), 0640u);
  ASSERT_TRUE(ReplaceFileContents(path, ""));
  EXPECT_EQ(testing::ReadTestFile(path), "");
  EXPECT_EQ(testing::ListTreeFiles(dir.path()), Files{"settings.ini"});
}

TEST(ReplaceFileContentsTest, RefusesWhatMayNotBeWrittenAndKeepsIt) {
  testing::ScopedTempDir dir;
  testing::WriteTestFile(dir.path(), "locked.ini", "old");
  testing::SetReadOnly(dir.Native("locked.ini"));
  testing::MakeFolder(dir.path(), "folder.ini");
  EXPECT_FALSE(ReplaceFileContents(dir.Native("locked.ini"), "new"));
  EXPECT_FALSE(ReplaceFileContents(dir.Native("folder.ini"), "new"));
  EXPECT_FALSE(ReplaceFileContents(dir.Native("no-such-folder/x.ini"), "new"));
  EXPECT_EQ(testing::ReadTestFile(dir.Native("locked.ini")), "old");
  EXPECT_EQ(testing::ListTreeFiles(dir.path()), Files{"locked.ini"});
}

TEST(ReplaceFileContentsTest, ALinkStaysALinkToTheNewContents) {
  testing::ScopedTempDir dir;
  testing::WriteTestFile(dir.path(), "real.ini", "old");
  testing::MakeSymlink(dir.Native("real.ini"), dir.Native("link.ini"));
  ASSERT_TRUE(ReplaceFileContents(dir.Native("link.ini"), "new"));
  FileAttributes attributes;
  ASSERT_TRUE(GetFileAttributes(dir.Native("link.ini"), &attributes));
  // Renaming a new file over the link's own path would fail here and leave "old" in real.ini.
  EXPECT_TRUE(attributes.isReparsePoint);
  EXPECT_EQ(testing::ReadTestFile(dir.Native("real.ini")), "new");
}

}  // namespace
}  // namespace miren::platform
