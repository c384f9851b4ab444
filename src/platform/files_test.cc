/*
 * Checks that a file is replaced in one step and that its head is read within a limit. The
 * replacement tests look at the contents, the permission bits, the link and the list of files left
 * in the folder, because a correct text alone would not reveal a stray temporary file or a lost
 * mode.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::platform {
namespace {

using miren::testing::ListTreeFiles;
using miren::testing::ReadTestFile;
using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

TEST(WriteFileAtomicallyTest, ReplacesTheFileAndLeavesNoTemporaryBehind) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "a.gameopt", "old text that is longer");
  // 0640 is set explicitly so that the check below shows the mode was carried over to the
  // replacement. The mask 07777 there drops the file type bits that `st_mode` also holds.
  ASSERT_EQ(chmod(dir.Native("a.gameopt").c_str(), 0640), 0);
  // The 8 bytes include a zero byte and are shorter than the old text, so both a cut at the zero
  // and a leftover tail would be noticed.
  ASSERT_TRUE(WriteFileAtomically(dir.Native("a.gameopt"), std::string("new\0text", 8)));
  EXPECT_EQ(ReadTestFile(dir.Native("a.gameopt")), std::string("new\0text", 8));
  struct stat st;
  ASSERT_EQ(stat(dir.Native("a.gameopt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ListTreeFiles(dir.path()), std::vector<std::string>{"a.gameopt"});
}

TEST(WriteFileAtomicallyTest, CreatesANewFileAndReplacesTheTargetOfALink) {
  ScopedTempDir dir;
  ASSERT_TRUE(WriteFileAtomically(dir.Native("new.txt"), ""));
  EXPECT_EQ(ReadTestFile(dir.Native("new.txt")), "");

  WriteTestFile(dir.path(), "real.txt", "before");
  miren::testing::MakeSymlink(dir.Native("real.txt"), dir.Native("link.txt"));
  // Renaming a temporary file onto the link's own name would replace the link and leave "real.txt"
  // at "before". The write must therefore land on the target, with the link still a link
  // afterwards.
  ASSERT_TRUE(WriteFileAtomically(dir.Native("link.txt"), "after"));
  EXPECT_EQ(ReadTestFile(dir.Native("real.txt")), "after");
  FileAttributes attributes;
  ASSERT_TRUE(GetFileAttributes(dir.Native("link.txt"), &attributes));
  EXPECT_TRUE(attributes.isReparsePoint);
}

TEST(WriteFileAtomicallyTest, FailureLeavesTheOldFileAndNoTemporary) {
  ScopedTempDir dir;
  miren::testing::MakeFolder(dir.path(), "taken");
  EXPECT_FALSE(WriteFileAtomically(dir.Native("taken"), "text"));  // a folder is in the way
  EXPECT_FALSE(WriteFileAtomically(dir.Native("missing/file.txt"), "text"));
  // The folder "taken" does not count, as only files are listed; a temporary file left beside it
  // would.
  EXPECT_TRUE(ListTreeFiles(dir.path()).empty());
}

TEST(WriteFileAtomicallyTest, AReadOnlyFileIsNotReplaced) {
  // A rename needs write permission on the folder, not on the file, so refusing a read-only file
  // takes a check of its own. For the superuser that check may pass regardless of the mode.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "locked.gameopt", "kept");
  miren::testing::SetReadOnly(dir.Native("locked.gameopt"));
  EXPECT_FALSE(WriteFileAtomically(dir.Native("locked.gameopt"), "lost"));
  EXPECT_EQ(ReadTestFile(dir.Native("locked.gameopt")), "kept");
}

TEST(ReadFileHeadTest, ReadsAtMostTheLimitAndTellsTheWholeSize) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "f", "0123456789");
  struct Case {
    std::uint64_t limit;
    const char* expected;
  };
  // The limits lie below, at and beyond the 10 bytes of the file. A limit of 0 still succeeds,
  // giving empty contents and the full size of 10.
  for (const Case& c :
       {Case{4, "0123"}, Case{10, "0123456789"}, Case{100, "0123456789"}, Case{0, ""}}) {
    SCOPED_TRACE(c.limit);
    std::string contents;
    // Reset for each case, so a size left from the previous round cannot satisfy the check.
    std::uint64_t size = 0;
    ASSERT_TRUE(ReadFileHead(dir.Native("f"), c.limit, &contents, &size));
    EXPECT_EQ(contents, c.expected);
    EXPECT_EQ(size, 10u);
  }
  std::string contents;
  EXPECT_FALSE(ReadFileHead(dir.Native("none"), 10, &contents, nullptr));
  EXPECT_FALSE(ReadFileHead(dir.path(), 10, &contents, nullptr));
}

}  // namespace
}  // namespace miren::platform
