// The file functions over the wide Win32 calls: names outside any ANSI code
// page, paths past MAX_PATH, devices, read-only files and the running program.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/file_digest.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/user_folders.h"
#include "tests/support/files.h"
#include "tests/support/held_file.h"
#include "tests/support/temp_dir.h"

namespace miren::platform {
namespace {

using testing::ScopedTempDir;

// Cyrillic and Chinese: no single ANSI code page holds both.
const std::string kWideName = "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0 \xE6\xB8\xB8\xE6\x88\x8F";

// Runs one file through creating, writing, reading, hashing, replacing and moving, so that each
// call meets both a long path and a name that needs the wide functions. One narrow call or fixed
// buffer among them would fail here.
TEST(FilesWin32Test, NamesOutsideTheAnsiCodePageAndPathsPastMaxPathWork) {
  ScopedTempDir dir;
  std::string folder = dir.path() + kWideName;
  ASSERT_TRUE(CreateFolder(folder));
  // A single name is limited to 255 characters on the usual Windows file systems, so the length
  // comes from two nested folders. Each adds 151 characters with its separator, 302 together,
  // which alone exceeds the 260 of MAX_PATH.
  for (char part : {'x', 'y'}) {
    folder += "\\" + std::string(150, part);
    ASSERT_TRUE(CreateFolder(folder));
  }
  const std::string file = folder + "\\" + kWideName + ".bin";
  ASSERT_GT(file.size(), 300u);
  const std::string bytes("a\r\nb\0c\n", 7);
  ASSERT_TRUE(WriteWholeFile(file, bytes));
  std::string read;
  ASSERT_TRUE(ReadWholeFile(file, &read));
  EXPECT_EQ(read, bytes);
  FileAttributes attributes;
  ASSERT_TRUE(GetFileAttributes(file, &attributes));
  EXPECT_EQ(attributes.size, 7u);
  // An MD5 digest is 16 bytes, hence 32 hexadecimal digits; a file that could not be read gives an
  // empty string instead.
  EXPECT_EQ(ComputeFileMd5(file).size(), 32u);
  ASSERT_TRUE(ReplaceFileContents(file, "replaced"));
  ASSERT_TRUE(ReadWholeFile(file, &read));
  EXPECT_EQ(read, "replaced");
  ASSERT_TRUE(MoveFileReplacing(file, file + ".moved"));
  EXPECT_TRUE(GetFileAttributes(file + ".moved", &attributes));
  EXPECT_FALSE(GetFileAttributes(file, &attributes));

  std::vector<FolderEntry> entries;
  ASSERT_TRUE(ListFolder(dir.path(), &entries));
  // Everything was created below the one wide-named folder, so it is the only entry at the top.
  // Its name must come back as the same UTF-8 bytes that went in.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, kWideName);
  EXPECT_TRUE(entries[0].attributes.isFolder);
}

TEST(FilesWin32Test, FolderOperations) {
  ScopedTempDir dir;
  ASSERT_TRUE(CreateFolder(dir.Native("a")));
  EXPECT_TRUE(CreateFolder(dir.Native("a")));  // already there
  testing::WriteTestFile(dir.path(), "a/x", "x");
  testing::WriteTestFile(dir.path(), "a/y", "y");
  EXPECT_FALSE(CreateFolder(dir.Native("a/x")));  // a file is in the way
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(ListFolder(dir.Native("a"), &entries));
  std::vector<std::string> names;
  for (const FolderEntry& entry : entries) names.push_back(entry.name);
  // Sorted because the order of the listing is not promised.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"x", "y"}));
  ASSERT_TRUE(CreateFolder(dir.Native("empty")));
  // `entries` still holds "x" and "y" from the listing above, so this also shows that a listing
  // replaces earlier results instead of adding to them. An empty folder is a success, unlike a
  // missing one.
  EXPECT_TRUE(ListFolder(dir.Native("empty"), &entries));
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(ListFolder(dir.Native("missing"), &entries));

  EXPECT_FALSE(RemoveFolder(dir.Native("a")));  // not empty
  EXPECT_FALSE(DeleteFile(dir.Native("a")));    // a folder is never deleted as a file
  EXPECT_TRUE(DeleteFile(dir.Native("a\\x")));
  EXPECT_TRUE(DeleteFile(dir.Native("a\\y")));
  // A second deletion fails because the file is already gone.
  EXPECT_FALSE(DeleteFile(dir.Native("a\\y")));
  EXPECT_TRUE(RemoveFolder(dir.Native("a")));
}

// The same replacement is tried before and after the attribute is cleared. Since it fails first
// and then succeeds, the attribute is what stopped it.
TEST(FilesWin32Test, ReadOnlyIsTheSystemsAttribute) {
  ScopedTempDir dir;
  testing::WriteTestFile(dir.path(), "f.bin", "12345");
  testing::SetReadOnly(dir.Native("f.bin"));
  FileAttributes attributes;
  ASSERT_TRUE(GetFileAttributes(dir.Native("f.bin"), &attributes));
  EXPECT_TRUE(attributes.readOnly);
  EXPECT_FALSE(ReplaceFileContents(dir.Native("f.bin"), "new"));  // refused, not forced
  ASSERT_TRUE(ClearReadOnly(dir.Native("f.bin")));
  ASSERT_TRUE(GetFileAttributes(dir.Native("f.bin"), &attributes));
  EXPECT_FALSE(attributes.readOnly);
  EXPECT_TRUE(ReplaceFileContents(dir.Native("f.bin"), "new"));
}

// Device names open successfully in Windows, so a successful open does not prove that a name is a
// file. The read must fail and the digest must be empty for devices and folders alike.
TEST(FilesWin32Test, DevicesAndFoldersAreNoFiles) {
  ScopedTempDir dir;
  std::string contents;
  // "NUL" in any folder is the null device; "CON" would wait for a person.
  for (const std::string& device : {dir.Native("NUL"), std::string("NUL"), std::string("CON")}) {
    SCOPED_TRACE(device);
    EXPECT_FALSE(ReadWholeFile(device, &contents));
    EXPECT_EQ(ComputeFileMd5(device), "");
  }
  EXPECT_FALSE(ReadWholeFile(dir.path(), &contents));
  EXPECT_EQ(ComputeFileMd5(dir.path()), "");
}

TEST(FilesWin32Test, AFileHeldByAnotherProgramIsReadAndHashedAllTheSame) {
  ScopedTempDir dir;
  testing::WriteTestFile(dir.path(), "game.dat", "in use");
  // Windows refuses an open whose sharing mode conflicts with handles already open, so reading
  // must allow for what the holder has. `held` stays in scope to the end, keeping the file in use
  // during both the read and the hash.
  testing::HeldFile held(dir.Native("game.dat"), /*allowRename=*/false);
  // Without this check the test could pass on a file that nobody holds.
  ASSERT_TRUE(held.held());
  std::string contents;
  ASSERT_TRUE(ReadWholeFile(dir.Native("game.dat"), &contents));
  EXPECT_EQ(contents, "in use");
  EXPECT_EQ(ComputeFileMd5(dir.Native("game.dat")).size(), 32u);
}

TEST(PathsWin32Test, NativePathsUseBackslashes) {
  EXPECT_EQ(NativePath("C:\\Game\\", "data\\sub\\a b.txt"), "C:\\Game\\data\\sub\\a b.txt");
  // Only separators change: the "/" is turned, and the backslash already there stays single.
  EXPECT_EQ(ToNativeSeparators("a\\b/c"), "a\\b\\c");
  EXPECT_EQ(kNativeSeparator, '\\');
}

TEST(PathsWin32Test, TheRunningProgramAndTheCurrentFolder) {
  const std::string exe = ExecutablePath();
  // Guards the `substr` below, which looks for ":\" right after a drive letter.
  ASSERT_GT(exe.size(), 3u);
  EXPECT_EQ(exe.substr(1, 2), ":\\");
  EXPECT_NE(exe.find("platform_tests.exe"), std::string::npos) << exe;
  EXPECT_TRUE(IsRunningExecutable(exe));

  ScopedTempDir dir;
  testing::WriteTestFile(dir.path(), "copy.exe", "not the program");
  // A program name ending in ".exe" is not enough: this is a different file from the one running.
  EXPECT_FALSE(IsRunningExecutable(dir.Native("copy.exe")));

  const std::string before = GetCurrentFolder();
  const std::string wide = dir.path() + kWideName;
  ASSERT_TRUE(CreateFolder(wide));
  ASSERT_TRUE(SetCurrentFolder(wide));
  // The exact comparison also shows that the wide name survives the round trip and that no
  // separator is added at the end.
  EXPECT_EQ(GetCurrentFolder(), wide);
  // Windows does not remove a folder that is a process's current one, so the old folder is
  // restored before `dir` goes out of scope.
  ASSERT_TRUE(SetCurrentFolder(before));
}

TEST(UserFoldersWin32Test, DocumentsIsAnExistingFolderWithoutATrailingSeparator) {
  std::string documents;
  ASSERT_TRUE(GetDocumentsFolder(&documents));
  // Must come before `back()`, which is undefined on an empty string.
  ASSERT_FALSE(documents.empty());
  EXPECT_NE(documents.back(), '\\');
  FileAttributes attributes;
  ASSERT_TRUE(GetFileAttributes(documents, &attributes)) << documents;
  EXPECT_TRUE(attributes.isFolder);
}

}  // namespace
}  // namespace miren::platform
