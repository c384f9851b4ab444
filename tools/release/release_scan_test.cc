/*
 * Each test builds a small release tree in a temporary folder, runs ScanRelease on it and compares
 * the listed paths, warnings and problems with what the tree should give. A refused name is
 * expected in `problems` while the scan itself still succeeds; only a root that cannot be walked
 * makes it return false. The trees hold names such as "CON.txt" and pairs such as "Readme.txt" and
 * "readme.txt", so they need a file system that takes these names and tells case apart.
 */
#include "tools/release/release_scan.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren::tools {
namespace {

using miren::testing::MakeFolder;
using miren::testing::MakeSymlink;
using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

// Keeps the order of the scan, so comparing the result with a list checks the sorting as well as
// the contents.
std::vector<std::string> Paths(const ReleaseScan& scan) {
  std::vector<std::string> paths;
  for (const ReleaseFile& file : scan.files) paths.push_back(file.relativePath);
  return paths;
}

// Looks for a part of a text in the whole list, so a test need not know the position of a warning
// or its full wording.
bool Mentions(const std::vector<std::string>& texts, const std::string& part) {
  for (const std::string& text : texts) {
    if (text.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(ReleaseScanTest, ListsEveryFileOfTheTreeSortedWithBackslashes) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "GameClient.exe", "#!/bin/sh\n");
  WriteTestFile(dir.path(), "data/maps/My Map+1.bin", "12345");
  WriteTestFile(dir.path(), "data/empty.txt", "");
  WriteTestFile(dir.path(), "Data2/b", "b");
  // Folders are walked but never recorded, so a tree without files leaves no trace in the result.
  MakeFolder(dir.path(), "empty/folder");

  ReleaseScan scan;
  std::string error;
  ASSERT_TRUE(ScanRelease(dir.path(), "", &scan, &error)) << error;
  // The order is by byte value: 'D' and 'G' come before 'd', which puts "Data2" first and "data"
  // after "GameClient.exe".
  EXPECT_EQ(Paths(scan), (std::vector<std::string>{"Data2\\b", "GameClient.exe", "data\\empty.txt",
                                                   "data\\maps\\My Map+1.bin"}));
  EXPECT_EQ(scan.files[3].size, 5u);
  EXPECT_EQ(scan.files[3].nativePath, dir.Native("data/maps/My Map+1.bin"));
  // The script text is 10 bytes, the map 5 and "b" 1; the empty file is listed but adds nothing,
  // so the total is 16.
  EXPECT_EQ(scan.totalBytes, 10u + 5u + 1u);
  EXPECT_TRUE(scan.problems.empty());
  EXPECT_TRUE(scan.warnings.empty());
}

TEST(ReleaseScanTest, SkipsLinksTheManifestAndItsOwnOutput) {
  ScopedTempDir dir;
  ScopedTempDir outside;
  // The link targets lie outside the scanned tree, so following either link would add a path to
  // the list.
  WriteTestFile(outside.path(), "secret.txt", "s");
  WriteTestFile(dir.path(), "a.txt", "a");
  WriteTestFile(dir.path(), "manifest.txt", "version 1\n");
  WriteTestFile(dir.path(), "sub/manifest.txt", "kept: only the top one is the manifest");
  WriteTestFile(dir.path(), "sub/out.txt", "the output being written");
  MakeSymlink(outside.Native("secret.txt"), dir.Native("link.txt"));
  MakeSymlink(outside.path(), dir.Native("linked-folder"));

  ReleaseScan scan;
  std::string error;
  // The output file is left out without a warning, unlike the links and the top-level manifest.
  ASSERT_TRUE(ScanRelease(dir.path(), dir.Native("sub/out.txt"), &scan, &error)) << error;
  EXPECT_EQ(Paths(scan), (std::vector<std::string>{"a.txt", "sub\\manifest.txt"}));
  EXPECT_TRUE(Mentions(scan.warnings, "symbolic link link.txt"));
  EXPECT_TRUE(Mentions(scan.warnings, "symbolic link linked-folder"));
  EXPECT_TRUE(Mentions(scan.warnings, "manifest.txt"));
}

TEST(ReleaseScanTest, ReportsEveryNameTheLauncherWouldMisread) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), " leading.txt", "x");
  WriteTestFile(dir.path(), "ok/drive:stream", "x");
  // Written directly: the test helpers take '\\' for a separator.
  std::ofstream(dir.Native("ok") + "/back\\slash") << "x";
  WriteTestFile(dir.path(), "ok/line\nbreak", "x");
  WriteTestFile(dir.path(), "ok/fine.txt", "x");
  WriteTestFile(dir.path(), "ok/\vlead.txt", "x");
  WriteTestFile(dir.path(), "ok/title\x1b]0;owned\x07", "x");
  WriteTestFile(dir.path(), "ok/CON.txt", "x");
  WriteTestFile(dir.path(), "ok/com1", "x");
  WriteTestFile(dir.path(), "ok/dotted.", "x");
  WriteTestFile(dir.path(), "ok/blank ", "x");
  // The folder "nul" is refused before the walk enters it, so it gives one problem and
  // "inside.txt" gives none of its own.
  WriteTestFile(dir.path(), "nul/inside.txt", "x");

  ReleaseScan scan;
  std::string error;
  // Refused names do not make the scan fail: a caller has to look at `problems` as well as the
  // return value.
  ASSERT_TRUE(ScanRelease(dir.path(), "", &scan, &error)) << error;
  EXPECT_EQ(Paths(scan), (std::vector<std::string>{"ok\\fine.txt"}));
  // Twelve files are written and one is fine; the other eleven give one problem each, because the
  // walk moves on to the next entry after the first problem it finds.
  ASSERT_EQ(scan.problems.size(), 11u);
  EXPECT_TRUE(Mentions(scan.problems, "ok\\\vlead.txt: it holds a control byte"));
  EXPECT_TRUE(Mentions(scan.problems, "ok\\title\x1b]0;owned\x07: it holds a control byte"));
  for (const char* name : {"CON.txt", "com1", "dotted.", "blank "}) {
    EXPECT_TRUE(Mentions(scan.problems,
                         "ok\\" + std::string(name) + ": Windows cannot hold the name " + name))
        << name;
  }
  EXPECT_TRUE(Mentions(scan.problems, "nul: Windows cannot hold the name nul"));
  EXPECT_TRUE(Mentions(scan.problems, " leading.txt: it starts with a blank"));
  EXPECT_TRUE(Mentions(scan.problems, "ok\\drive:stream: it holds ':'"));
  EXPECT_TRUE(Mentions(scan.problems, "ok\\back\\slash: the name holds '\\'"));
  EXPECT_TRUE(Mentions(scan.problems, "ok\\line\nbreak: it holds a line break"));
}

TEST(ReleaseScanTest, WarnsAboutNamesTheFileCacheLoses) {
  ScopedTempDir dir;
  // Five names of 200 bytes and four separators make 1004 bytes, over the 948 in the warning,
  // while each single name stays short enough for common file systems.
  const std::string deep = std::string(200, 'a') + "/" + std::string(200, 'b') + "/" +
                           std::string(200, 'c') + "/" + std::string(200, 'd') + "/" +
                           std::string(200, 'e');
  WriteTestFile(dir.path(), deep, "x");
  WriteTestFile(dir.path(), "fine.txt", "x");
  ReleaseScan scan;
  std::string error;
  ASSERT_TRUE(ScanRelease(dir.path(), "", &scan, &error)) << error;
  // A name the cache loses is still published: it gets a warning and stays in the list.
  EXPECT_EQ(scan.files.size(), 2u);
  ASSERT_EQ(scan.warnings.size(), 1u);
  EXPECT_TRUE(Mentions(scan.warnings, "eeee: it is longer than 948 bytes"));
  EXPECT_TRUE(Mentions(scan.warnings, "clients hash the file again on every run"));
}

TEST(ReleaseScanTest, RefusesNamesTheLauncherTakesForOneFile) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "Readme.txt", "1");
  WriteTestFile(dir.path(), "readme.txt", "2");
  WriteTestFile(dir.path(), "bin/Launcher", "3");
  WriteTestFile(dir.path(), "bin/Launcher.PART", "4");
  // No "bin\alone" exists beside it, so the suffix by itself is no problem.
  WriteTestFile(dir.path(), "bin/alone.part", "5");
  ReleaseScan scan;
  std::string error;
  ASSERT_TRUE(ScanRelease(dir.path(), "", &scan, &error)) << error;
  // Twins and download names stay in `files`; they are only reported in addition.
  EXPECT_EQ(scan.files.size(), 5u);
  // After sorting, "Readme.txt" comes first ('R' is below 'r'), so the later "readme.txt" is the
  // one reported. "Launcher.PART" shows that the suffix is compared without case, while the
  // message keeps the spelling of the file.
  EXPECT_EQ(scan.problems,
            (std::vector<std::string>{
                "bin\\Launcher.PART: the launcher downloads bin\\Launcher under this name",
                "readme.txt: it differs only in case from Readme.txt, and the launcher treats "
                "the two as one file"}));
}

TEST(ReleaseScanTest, FailsOnAMissingFolderOrAFile) {
  ScopedTempDir dir;
  WriteTestFile(dir.path(), "file.txt", "x");
  // Error texts are compared whole, including the system's own wording for a missing folder.
  const struct {
    std::string root;
    std::string error;
  } kCases[] = {
      {dir.Native("missing"),
       "cannot read the folder " + dir.Native("missing") + ": No such file or directory"},
      {dir.Native("file.txt"), dir.Native("file.txt") + " is not a folder"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.root);
    ReleaseScan scan;
    std::string error;
    EXPECT_FALSE(ScanRelease(c.root, "", &scan, &error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace miren::tools
