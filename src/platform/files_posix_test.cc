/*
 * Checks the POSIX behaviour of the file, path and identity functions against real entries in a
 * temporary folder made for each test that touches the disk. A test builds its entries with the
 * helpers or with direct system calls such as `mkfifo` and `utimes`, calls the function, then
 * looks at both the result and what is left on disk. Steps within a test build on one another, so
 * their order matters. The current folder is shared by the whole process, so the test that changes
 * it also puts it back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>

#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::platform {
namespace {

using testing::ScopedTempDir;

TEST(FilesTest, AttributesDescribeTheEntryItself) {
  ScopedTempDir dir;
  testing::WriteTestFile(dir.path(), "f.bin", "12345");
  testing::MakeFolder(dir.path(), "sub");
  testing::MakeSymlink(dir.Native("sub"), dir.Native("link"));

  // 2001-09-09 01:46:40.5 UTC = 1,000,000,000.5 s after the Unix epoch.
  struct timeval times[2] = {{1000000000, 500000}, {1000000000, 500000}};
  // `utimes` takes the access time and then the modification time, and only the second reaches
  // `lastWriteTime`. The half second shows that fractions survive the conversion.
  ASSERT_EQ(utimes(dir.Native("f.bin").c_str(), times), 0);

  FileAttributes attributes;
  ASSERT_TRUE(GetFileAttributes(dir.Native("f.bin"), &attributes));
  EXPECT_EQ(attributes.size, 5u);
  // 11,644,473,600 s lie between 1601 and 1970. The sum is 12,644,473,600 s, times 10,000,000
  // units a second, plus 5,000,000 units for the half second: 126,444,736,005,000,000.
  EXPECT_EQ(attributes.lastWriteTime, (1000000000ULL + 11644473600ULL) * 10000000ULL + 5000000ULL);
  EXPECT_FALSE(attributes.isFolder);
  EXPECT_FALSE(attributes.readOnly);
  EXPECT_FALSE(attributes.isReparsePoint);

  ASSERT_TRUE(GetFileAttributes(dir.Native("sub"), &attributes));
  EXPECT_TRUE(attributes.isFolder);

  // The link points to a folder, yet `isFolder` must be false: following the link here would
  // report the target instead of the entry.
  ASSERT_TRUE(GetFileAttributes(dir.Native("link"), &attributes));
  EXPECT_TRUE(attributes.isReparsePoint);
  EXPECT_FALSE(attributes.isFolder);

  testing::SetReadOnly(dir.Native("f.bin"));
  ASSERT_TRUE(GetFileAttributes(dir.Native("f.bin"), &attributes));
  EXPECT_TRUE(attributes.readOnly);
  ASSERT_TRUE(ClearReadOnly(dir.Native("f.bin")));
  ASSERT_TRUE(GetFileAttributes(dir.Native("f.bin"), &attributes));
  EXPECT_FALSE(attributes.readOnly);

  EXPECT_FALSE(GetFileAttributes(dir.Native("missing"), &attributes));

  EXPECT_FALSE(attributes.isSpecial);
  // A pipe without a writer can be described only if the call does not wait on it, so a blocking
  // open would hang the test here.
  ASSERT_EQ(mkfifo(dir.Native("pipe").c_str(), 0644), 0);
  ASSERT_TRUE(GetFileAttributes(dir.Native("pipe"), &attributes));
  EXPECT_TRUE(attributes.isSpecial);
  EXPECT_FALSE(attributes.isFolder);
  ASSERT_TRUE(GetFileAttributes(dir.Native("sub"), &attributes));
  EXPECT_FALSE(attributes.isSpecial);
  ASSERT_TRUE(GetFileAttributes(dir.Native("link"), &attributes));
  EXPECT_FALSE(attributes.isSpecial);
}

// Both files hold the same single byte, so an identity derived from contents or size would wrongly
// make `f` and `g` equal.
TEST(FilesTest, IdentityNamesTheFileHoweverThePathIsSpelled) {
  ScopedTempDir dir;
  testing::WriteTestFile(dir.path(), "sub/f.bin", "1");
  testing::WriteTestFile(dir.path(), "sub/g.bin", "1");
  testing::MakeSymlink(dir.Native("sub/f.bin"), dir.Native("link"));
  FileIdentity f;
  ASSERT_TRUE(GetFileIdentity(dir.Native("sub/f.bin"), &f));
  // The spellings cover a "." with a doubled slash, a detour through "..", and a symbolic link.
  // Comparing path texts would fail on each of them.
  for (const std::string& spelling :
       {dir.path() + "/./sub//f.bin", dir.Native("sub/../sub/f.bin"), dir.Native("link")}) {
    SCOPED_TRACE(spelling);
    FileIdentity other;
    ASSERT_TRUE(GetFileIdentity(spelling, &other));
    EXPECT_EQ(other, f);
  }
  FileIdentity g;
  ASSERT_TRUE(GetFileIdentity(dir.Native("sub/g.bin"), &g));
  EXPECT_FALSE(g == f);
  EXPECT_FALSE(GetFileIdentity(dir.Native("missing"), &g));
}

TEST(FilesTest, FolderOperations) {
  ScopedTempDir dir;
  ASSERT_TRUE(CreateFolder(dir.Native("a")));
  EXPECT_TRUE(CreateFolder(dir.Native("a")));  // already there
  testing::WriteTestFile(dir.path(), "a/x", "x");
  testing::WriteTestFile(dir.path(), "a/y", "y");
  // An "already exists" error alone is not success: what exists must be a folder.
  EXPECT_FALSE(CreateFolder(dir.Native("a/x")));  // a file is in the way

  std::vector<FolderEntry> entries;
  ASSERT_TRUE(ListFolder(dir.Native("a"), &entries));
  std::vector<std::string> names;
  for (const FolderEntry& entry : entries) names.push_back(entry.name);
  // The listing order belongs to the file system, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"x", "y"}));
  EXPECT_FALSE(ListFolder(dir.Native("missing"), &entries));

  EXPECT_FALSE(RemoveFolder(dir.Native("a")));  // not empty
  EXPECT_FALSE(DeleteFile(dir.Native("a")));    // a folder is never deleted as a file
  EXPECT_TRUE(DeleteFile(dir.Native("a/x")));
  EXPECT_TRUE(DeleteFile(dir.Native("a/y")));
  // The file went two lines earlier, so deleting a missing file counts as failure. Both files must
  // be gone before the folder can be removed below.
  EXPECT_FALSE(DeleteFile(dir.Native("a/y")));
  EXPECT_TRUE(RemoveFolder(dir.Native("a")));
}

TEST(FilesTest, WholeFilesKeepEveryByte) {
  ScopedTempDir dir;
  // The explicit length of 7 keeps the zero byte and what follows it; without it the string would
  // end after "a\r\nb", at 4 bytes. The "\r\n" and the lone "\n" would expose newline translation.
  const std::string bytes("a\r\nb\0c\n", 7);
  ASSERT_TRUE(WriteWholeFile(dir.Native("f"), bytes));
  std::string read;
  ASSERT_TRUE(ReadWholeFile(dir.Native("f"), &read));
  EXPECT_EQ(read, bytes);
  EXPECT_FALSE(ReadWholeFile(dir.Native("missing"), &read));
  EXPECT_FALSE(ReadWholeFile(dir.path(), &read));  // a folder
  // A named pipe nobody writes to would block for ever, a device may never end.
  ASSERT_EQ(mkfifo(dir.Native("pipe").c_str(), 0600), 0);
  EXPECT_FALSE(ReadWholeFile(dir.Native("pipe"), &read));
  EXPECT_FALSE(ReadWholeFile("/dev/zero", &read));
  // Writing does not create missing parent folders.
  EXPECT_FALSE(WriteWholeFile(dir.Native("missing/f"), bytes));

  ASSERT_TRUE(WriteWholeFile(dir.Native("g"), "new"));
  ASSERT_TRUE(MoveFileReplacing(dir.Native("g"), dir.Native("f")));
  ASSERT_TRUE(ReadWholeFile(dir.Native("f"), &read));
  EXPECT_EQ(read, "new");
}

TEST(PathsTest, NativePathJoinsWithNativeSeparators) {
  EXPECT_EQ(NativePath("/game/", "data\\sub\\a b.txt"), "/game/data/sub/a b.txt");
  EXPECT_EQ(NativePath("", "launcher\\x.txt"), "launcher/x.txt");
  EXPECT_EQ(ToNativeSeparators("a\\b/c"), "a/b/c");
  // The result is "/g/" (3), the long name (300) and "/f" (2), so 305 characters show that nothing
  // was cut.
  const std::string longName(300, 'n');  // longer than any fixed path buffer
  EXPECT_EQ(NativePath("/g/", longName + "\\f").size(), 3 + 300 + 2u);
}

TEST(PathsTest, ExecutableAndCurrentFolder) {
  const std::string exe = ExecutablePath();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe.front(), '/');
  EXPECT_NE(exe.find("platform_tests"), std::string::npos);

  const std::string before = GetCurrentFolder();
  ScopedTempDir dir;
  ASSERT_TRUE(SetCurrentFolder(dir.path()));
  struct stat here, there;
  // Inode numbers are compared rather than path texts, since the same folder can be reached by
  // several spellings, for example through a link.
  ASSERT_EQ(stat(".", &here), 0);
  ASSERT_EQ(stat(dir.path().c_str(), &there), 0);
  EXPECT_EQ(here.st_ino, there.st_ino);
  // Restored while `dir` still exists, so later tests do not run from a temporary folder.
  ASSERT_TRUE(SetCurrentFolder(before));
}

// Opening a pipe for reading normally blocks until a writer appears, so a regression shows as a
// hang rather than a failed expectation. The null last argument also covers a caller that does not
// ask for the size.
TEST(ReadFileHeadTest, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
  ScopedTempDir dir;
  ASSERT_EQ(mkfifo(dir.Native("pipe").c_str(), 0600), 0);
  std::string contents;
  EXPECT_FALSE(ReadFileHead(dir.Native("pipe"), 10, &contents, nullptr));
}

}  // namespace
}  // namespace miren::platform
