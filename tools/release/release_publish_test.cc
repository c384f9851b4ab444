/*
 * Runs the publish command on a temporary release folder and web root, then checks exit codes,
 * messages and the files left behind. The fixture gives each test the same starting tree, with
 * changed, equal, missing and unlisted files, so expected counts can be worked out from SetUp. The
 * text helpers and the check for old temporaries are also called directly.
 */
#include "tools/release/release_publish.h"

#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/web_root.h"
#include "tools/commands/command_result.h"

namespace miren::tools {
namespace {

using miren::testing::ListTreeFiles;
using miren::testing::PathExists;
using miren::testing::ReadTestFile;
using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;

CommandResult Publish(const Arguments& args) { return RunCommand(RunPublishCommand, args); }

class PublishTest : public ::testing::Test {
 protected:
  // Against this release a.bin must be replaced, m1.map is already equal, Data\new.bin is missing,
  // and the files under Old and Kept are unlisted.
  void SetUp() override {
    WriteTestFile(release_.path(), "a.bin", "version two of a");
    WriteTestFile(release_.path(), "Data/Maps/m1.map", std::string(100000, 'm'));
    WriteTestFile(release_.path(), "Data/new.bin", "new");
    // Runs after the release files are written, because the manifest records them as they are now.
    ASSERT_EQ(RunCommand(RunManifestCommand, {release_.path(), "--version", "2"}).exit, kExitOk);
    // This live manifest lists no files, so nothing can vanish between it and the release and no
    // remove lines are added.
    WriteTestFile(web_.path(), "manifest.txt", "version 1\n");
    WriteTestFile(web_.path(), "a.bin", "version one of a");  // same size, other bytes
    WriteTestFile(web_.path(), "Data/Maps/m1.map", std::string(100000, 'm'));
    WriteTestFile(web_.path(), "Old/gone.bin", "old");
    WriteTestFile(web_.path(), "Old/Deeper/gone.bin", "old");
    WriteTestFile(web_.path(), "Kept/gone.bin", "old");
    // Keeps Kept from becoming empty once gone.bin is deleted, unlike Old.
    miren::testing::MakeSymlink(web_.Native("a.bin"), web_.Native("Kept/link.bin"));
  }

  ScopedTempDir release_;
  miren::testing::ScopedWebRoot web_;
};

TEST_F(PublishTest, CopiesWhatDiffersAndDeletesOnlyUnlistedFilesAfterTheManifest) {
  // The dry run goes first on the untouched tree; the real run below then finds the same counts,
  // which it could not if the dry run had copied anything.
  const CommandResult dry =
      Publish({release_.path(), web_.path(), "--dry-run", "--delete-unlisted"});
  ASSERT_EQ(dry.exit, kExitOk) << dry.err;
  // 19 B is the 16 bytes of a.bin plus the 3 of new.bin; the 100000 equal bytes of m1.map are not
  // counted.
  EXPECT_EQ(dry.out,
            "would copy Data\\new.bin (3 B)\n"
            "would copy a.bin (16 B)\n"
            "would then put manifest.txt (version 2) in place\n"
            "would delete Kept\\gone.bin\n"
            "would delete Old\\Deeper\\gone.bin\n"
            "would delete Old\\gone.bin\n"
            "dry run: 2 files to copy (19 B), 1 unchanged, 3 unlisted files to delete; nothing "
            "changed\n");
  EXPECT_EQ(ReadTestFile(web_.Native("manifest.txt")), "version 1\n");

  const CommandResult run = Publish({release_.path(), web_.path(), "--delete-unlisted"});
  ASSERT_EQ(run.exit, kExitOk) << run.err;
  EXPECT_NE(run.out.find("2 files to copy (19 B), 1 unchanged"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("deleted 3 unlisted files"), std::string::npos) << run.out;
  // Byte equality holds only because no remove lines were added to the release's text.
  EXPECT_EQ(ReadTestFile(web_.Native("manifest.txt")),
            ReadTestFile(release_.Native("manifest.txt")));
  EXPECT_EQ(ReadTestFile(web_.Native("a.bin")), "version two of a");
  // Links are never followed nor deleted, so their folder stays; an emptied
  // folder goes, with the folders above it.
  EXPECT_TRUE(PathExists(web_.Native("Kept/link.bin")));
  EXPECT_FALSE(PathExists(web_.Native("Old")));
  // The history keeps all three files of release 2, including m1.map, which did not have to be
  // copied into the web root. Kept\link.bin still exists but is missing here, as the listing
  // leaves links out.
  EXPECT_EQ(ListTreeFiles(web_.path()),
            (std::vector<std::string>{"Data\\Maps\\m1.map", "Data\\new.bin", "a.bin",
                                      "manifest.txt", "releases\\2\\files\\Data\\Maps\\m1.map",
                                      "releases\\2\\files\\Data\\new.bin",
                                      "releases\\2\\files\\a.bin", "releases\\2\\manifest.txt"}));

  // Without --delete-unlisted old files stay for clients still on them.
  WriteTestFile(web_.path(), "Old/again.bin", "old");
  ASSERT_EQ(Publish({release_.path(), web_.path()}).exit, kExitOk);
  EXPECT_TRUE(PathExists(web_.Native("Old/again.bin")));
}

TEST_F(PublishTest, AReleaseFileThatNoLongerMatchesItsManifestPublishesNoManifest) {
  // The text is now 34 bytes where the manifest lists 16, so the copy is refused before it can
  // take the served name.
  WriteTestFile(release_.path(), "a.bin", "edited after the manifest was made");
  const CommandResult run = Publish({release_.path(), web_.path(), "--delete-unlisted"});
  EXPECT_EQ(run.exit, kExitFailed);
  EXPECT_NE(run.err.find(release_.Native("a.bin") + " no longer matches its manifest entry"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("manifest.txt not published"), std::string::npos) << run.err;
  // The first newline is also the last character, so the error is exactly one line.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  EXPECT_EQ(ReadTestFile(web_.Native("manifest.txt")), "version 1\n");
  EXPECT_EQ(ReadTestFile(web_.Native("a.bin")), "version one of a");
  // Deletion was asked for, but it comes after the manifest, so a failed copy must leave old files
  // alone. Data\new.bin is not checked, since another worker may already have put it in place.
  EXPECT_TRUE(PathExists(web_.Native("Old/gone.bin")));
  // No temporary may stay in the web root after a failure.
  for (const std::string& path : ListTreeFiles(web_.path())) {
    EXPECT_EQ(path.find(".publishing"), std::string::npos) << path;
  }
}

TEST_F(PublishTest, RefusesWhatItCannotPublishWithOneLine) {
  // A folder under the name of a listed file makes the final rename fail. It matters only to the
  // first case; the others stop before any copying.
  miren::testing::MakeFolder(web_.path(), "Data/new.bin");
  ScopedTempDir empty;
  const struct {
    const char* name;
    Arguments args;
    int exit;
    std::string message;
  } kCases[] = {
      {"a folder in the way",
       {release_.path(), web_.path()},
       kExitFailed,
       "cannot put " + web_.Native("Data/new.bin") + " in place: Is a directory"},
      {"no manifest",
       {empty.path(), web_.path()},
       kExitFailed,
       "cannot read " + empty.Native("manifest.txt") + ": No such file or directory"},
      {"no web root",
       {release_.path(), web_.Native("nope")},
       kExitFailed,
       "cannot read the folder " + web_.Native("nope") + ": No such file or directory"},
      {"one folder only", {release_.path()}, kExitUsage, "give RELEASE_DIR and WEB_ROOT"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const CommandResult run = Publish(c.args);
    EXPECT_EQ(run.exit, c.exit);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    // Only the manifest is compared, because in the first case a.bin may already have been
    // replaced when the failure comes.
    EXPECT_EQ(ReadTestFile(web_.Native("manifest.txt")), "version 1\n");
  }
}

TEST(PublishTextTest, RemoveLinesGoBeforeTheClosingLineAndVersionsAreRewritten) {
  EXPECT_EQ(WithRemoveLines("version 1\nfile x\nend 1\n", {"a", "b c"}),
            "version 1\nfile x\nremove a\nremove b c\nend 1\n");
  // "endless" is not a closing line, so the removal goes to the end, after the newline the text
  // lacked.
  EXPECT_EQ(WithRemoveLines("version 1\nendless 2", {"a"}), "version 1\nendless 2\nremove a\n");
  EXPECT_EQ(WithRemoveLines("version 1\n", {}), "version 1\n");
  // The commented line and "versions" stay as they are; the indented line loses its two spaces but
  // keeps "\r\n", and the bare "version" gains a number.
  EXPECT_EQ(WithVersion("#version 1\r\n  version 4\r\nversions 3\nversion\n", 9),
            "#version 1\r\nversion 9\r\nversions 3\nversion 9\n");
}

TEST_F(PublishTest, TemporariesAnOlderPublishLeftInTheWebRootGo) {
  WriteTestFile(web_.path(), "a.bin.publishing-8133-2", "half");
  WriteTestFile(web_.path(), "Data/Maps/m1.map.publishing-8133-0", "half");
  WriteTestFile(web_.path(), "Data/notes.publishing-draft", "an operator's file");
  // Run without --delete-unlisted, so the two temporaries go because of their names alone.
  ASSERT_EQ(Publish({release_.path(), web_.path()}).exit, kExitOk);
  EXPECT_FALSE(PathExists(web_.Native("a.bin.publishing-8133-2")));
  EXPECT_FALSE(PathExists(web_.Native("Data/Maps/m1.map.publishing-8133-0")));
  // "draft" is not a pair of numbers, so the name does not match and the file stays.
  EXPECT_TRUE(PathExists(web_.Native("Data/notes.publishing-draft")));
  // The first name has nothing before the marker, and the second has an empty second number.
  EXPECT_FALSE(IsOldPublishTemporary(".publishing-1-2"));
  EXPECT_FALSE(IsOldPublishTemporary("a.publishing-1-"));
}

}  // namespace
}  // namespace miren::tools
