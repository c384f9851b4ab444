/*
 * Runs the prune against real temporary folders and compares both the returned list and what is
 * left on disk. Most tests start from the small tree built in SetUp and a manifest from
 * MakeManifest, padded to the size at which the prune agrees to act. They cover deletion, dry
 * runs, refusal, protection, links, odd names and remove entries, with a table for IsProtectedPath
 * at the end. Paths are written with '/' when files are made and with '\' in manifests and
 * results.
 */
#include "patch/prune.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

using testing::ListTreeFiles;
using testing::MakeFolder;
using testing::MakeSymlink;
using testing::PathExists;
using testing::ScopedTempDir;
using testing::SetReadOnly;
using testing::WriteTestFile;

// A manifest that lists `listed` plus enough filler entries to pass the
// safety threshold (or to stay one short of it).
PatchManifest MakeManifest(const std::vector<std::string>& listed, size_t total,
                           std::vector<std::string> prune, std::vector<std::string> remove = {}) {
  PatchManifest manifest;
  manifest.version = 1;
  // The prune looks only at the paths and the number of files, so the other two fields can hold
  // the same filler for every entry.
  for (const std::string& path : listed) manifest.files.push_back({path, std::string(32, '0'), 0});
  // `total` includes the listed paths: one listed path and a total of 1000 add filler\f1 to
  // filler\f999. The filler files exist only in the manifest, never on disk.
  while (manifest.files.size() < total) {
    manifest.files.push_back(
        {"filler\\f" + std::to_string(manifest.files.size()), std::string(32, '0'), 0});
  }
  manifest.pruneList = std::move(prune);
  manifest.removeList = std::move(remove);
  return manifest;
}

// The walk reports files in the order the folder listing gives them, so results are sorted before
// they are compared.
std::vector<std::string> Sorted(std::vector<std::string> paths) {
  std::sort(paths.begin(), paths.end());
  return paths;
}

class PruneTest : public ::testing::Test {
 protected:
  // With only data\a.bin listed, b.bin and old\c.bin are stale, while logs\x.txt is unlisted but
  // protected by its folder.
  void SetUp() override {
    WriteTestFile(dir_.path(), "data/a.bin", "a");
    WriteTestFile(dir_.path(), "data/b.bin", "b");
    WriteTestFile(dir_.path(), "data/old/c.bin", "c");
    WriteTestFile(dir_.path(), "data/logs/x.txt", "x");
  }

  ScopedTempDir dir_;
  // Reused by successive calls within a test; PruneStaleFiles empties it at the start of each.
  std::vector<std::string> list_;
};

TEST_F(PruneTest, DeletesUnlistedFilesAndEmptiedSubFolders) {
  const PatchManifest manifest = MakeManifest({"data\\a.bin"}, 1000, {"data"});
  // The two are b.bin and old\c.bin. Removing c.bin empties data\old, which then goes too, but
  // folders are neither counted nor listed.
  EXPECT_EQ(PruneStaleFiles(dir_.path(), manifest, false, &list_), 2);
  EXPECT_EQ(Sorted(list_), (std::vector<std::string>{"data\\b.bin", "data\\old\\c.bin"}));
  EXPECT_EQ(ListTreeFiles(dir_.path()),
            (std::vector<std::string>{"data\\a.bin", "data\\logs\\x.txt"}));
  EXPECT_FALSE(PathExists(dir_.Native("data/old")));
  EXPECT_TRUE(PathExists(dir_.Native("data")));  // the prune folder itself stays
}

TEST_F(PruneTest, DryRunListsTheSameAndDeletesNothing) {
  const PatchManifest manifest = MakeManifest({"data\\a.bin"}, 1000, {"data"});
  const std::vector<std::string> before = ListTreeFiles(dir_.path());
  EXPECT_EQ(PruneStaleFiles(dir_.path(), manifest, true, &list_), 2);
  EXPECT_EQ(Sorted(list_), (std::vector<std::string>{"data\\b.bin", "data\\old\\c.bin"}));
  EXPECT_EQ(ListTreeFiles(dir_.path()), before);
  // The folder would be emptied by a real prune; here its stale file is still inside.
  EXPECT_TRUE(PathExists(dir_.Native("data/old")));
}

// Every entry under `root` with what a deletion, a write or a change of
// attributes would alter: kind, size, contents, permissions and time.
std::vector<std::string> TreeState(const std::string& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> state;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    std::string line = fs::relative(entry.path(), root).generic_string();
    // A folder carries no size or contents, but its time would still show that an entry was made
    // or deleted in it.
    line +=
        entry.is_directory() ? " folder" : " file " + testing::ReadTestFile(entry.path().string());
    line += " mode " + std::to_string(static_cast<int>(entry.status().permissions()));
    line += " time " + std::to_string(entry.last_write_time().time_since_epoch().count());
    state.push_back(std::move(line));
  }
  // Directory iteration has no fixed order, so two snapshots can be compared only once sorted.
  std::sort(state.begin(), state.end());
  return state;
}

// A dry run lists what a prune would remove and changes nothing: no file or
// folder goes (an empty one included), none is written, none loses its
// read-only attribute.
TEST(PruneDryRunTest, ChangesNothingOnDisk) {
  // The empty folders would be removed by a real prune without appearing in its list, so only the
  // comparison of the tree can show that a dry run spared them. loose.bin lies outside data and is
  // reached only through its remove entry, while data/ro.bin is found by the walk.
  const struct {
    const char* name;
    std::vector<std::string> files;    // relative, '/'-separated
    std::vector<std::string> folders;  // made empty
    std::vector<std::string> readOnly;
    std::vector<std::string> remove;  // remove entries
    std::vector<std::string> listed;  // what the dry run lists
  } cases[] = {
      {"an empty folder", {"data/a.bin"}, {"data/empty"}, {}, {}, {}},
      {"nested empty folders", {"data/a.bin"}, {"data/x/y/z"}, {}, {}, {}},
      {"a folder holding only stale files",
       {"data/a.bin", "data/old/c.bin"},
       {},
       {},
       {},
       {"data\\old\\c.bin"}},
      {"read-only stale files",
       {"data/a.bin", "data/ro.bin", "loose.bin"},
       {},
       {"data/ro.bin", "loose.bin"},
       {"loose.bin"},
       {"data\\ro.bin", "loose.bin"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so files of one case cannot show up as stale in the next.
    ScopedTempDir dir;
    for (const std::string& file : c.files) WriteTestFile(dir.path(), file, "contents of " + file);
    for (const std::string& folder : c.folders) MakeFolder(dir.path(), folder);
    // Set after the files are written, since the attribute is put on an existing file.
    for (const std::string& file : c.readOnly) SetReadOnly(dir.Native(file));
    const PatchManifest manifest = MakeManifest({"data\\a.bin"}, 1000, {"data"}, c.remove);
    // Taken once the setup is complete; a later change by the test itself would look like one made
    // by the dry run.
    const std::vector<std::string> before = TreeState(dir.path());
    std::vector<std::string> list;
    EXPECT_EQ(PruneStaleFiles(dir.path(), manifest, /*dryRun=*/true, &list),
              static_cast<std::int32_t>(c.listed.size()));
    EXPECT_EQ(Sorted(list), Sorted(c.listed));
    EXPECT_EQ(TreeState(dir.path()), before);
  }
}

TEST_F(PruneTest, RefusesSmallManifests) {
  // Shows that a refusal also clears the list instead of leaving old entries to be taken for
  // results.
  list_.push_back("left over from a previous call");
  EXPECT_EQ(
      PruneStaleFiles(dir_.path(), MakeManifest({"data\\a.bin"}, 999, {"data"}), false, &list_), 0);
  EXPECT_TRUE(list_.empty());
  // All four files from SetUp remain, b.bin and old\c.bin among them, because 999 is one short of
  // the minimum.
  EXPECT_EQ(ListTreeFiles(dir_.path()).size(), 4u);
  // Remove entries alone are refused as well, and so is a dry run: the size test comes before
  // either pass.
  EXPECT_EQ(PruneStaleFiles(dir_.path(), MakeManifest({"data\\a.bin"}, 999, {}, {"data\\b.bin"}),
                            true, &list_),
            0);
}

TEST_F(PruneTest, ListedPathsCompareWithoutCase) {
  // Both names differ in case from the files on disk, so a comparison with case would delete a.bin
  // and b.bin.
  const PatchManifest manifest = MakeManifest({"DATA\\A.BIN", "Data\\B.bin"}, 1000, {"data"});
  EXPECT_EQ(PruneStaleFiles(dir_.path(), manifest, false, &list_), 1);
  EXPECT_EQ(list_, std::vector<std::string>{"data\\old\\c.bin"});
  EXPECT_TRUE(PathExists(dir_.Native("data/a.bin")));
  EXPECT_TRUE(PathExists(dir_.Native("data/b.bin")));
}

TEST_F(PruneTest, ProtectedFilesStay) {
  // Covers both halves of the protection: the first five are kept by extension, the others by a
  // folder or a name beginning with "screenshot". The mixed case checks that paths are lowered
  // before they are compared.
  const std::vector<std::string> kept = {
      "data/x.INI",
      "data/y.Log",
      "data/z.dmp",
      "data/w.part",
      "data/v.old",
      "data/screenshot001.jpg",
      "data/Screenshots/s.png",
      "data/launcher/state.txt",
      "data/deep/LOGS/l.txt",
  };
  for (const std::string& path : kept) WriteTestFile(dir_.path(), path, "k");
  const PatchManifest manifest = MakeManifest({"data\\a.bin"}, 1000, {"data"});
  PruneStaleFiles(dir_.path(), manifest, false, &list_);
  for (const std::string& path : kept) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(PathExists(dir_.Native(path)));
  }
  // The usual stale files still go, so the protected ones did not survive merely because the prune
  // refused to act.
  EXPECT_EQ(Sorted(list_), (std::vector<std::string>{"data\\b.bin", "data\\old\\c.bin"}));
}

TEST_F(PruneTest, PathsLongerThanTheOldWindowsLimit) {
  // The relative path alone is 351 characters, beyond the 260 of the classic Windows limit, while
  // each single name stays within the usual 255.
  const std::string deep = "data/" + std::string(120, 'a') + "/" + std::string(120, 'b') + "/" +
                           std::string(100, 'c') + ".bin";
  WriteTestFile(dir_.path(), deep, "d");
  // b.bin is listed too, which leaves the deep file and old\c.bin as the only stale ones.
  const PatchManifest manifest = MakeManifest({"data\\a.bin", "data\\b.bin"}, 1000, {"data"});
  PruneStaleFiles(dir_.path(), manifest, false, &list_);
  std::string expected = deep;
  // The prune joins names with '\', so the expected path has to be spelled that way.
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(Sorted(list_), (std::vector<std::string>{expected, "data\\old\\c.bin"}));
  // Both long-named folders held nothing else: the inner one is removed first, which empties the
  // outer one.
  EXPECT_FALSE(PathExists(dir_.Native("data/" + std::string(120, 'a'))));
}

TEST_F(PruneTest, ReadOnlyStaleFileIsDeleted) {
  // On Windows a read-only file cannot be deleted as it is, so this passes only if the attribute
  // is cleared first.
  SetReadOnly(dir_.Native("data/b.bin"));
  const PatchManifest manifest = MakeManifest({"data\\a.bin"}, 1000, {"data"});
  PruneStaleFiles(dir_.path(), manifest, false, &list_);
  EXPECT_FALSE(PathExists(dir_.Native("data/b.bin")));
}

TEST_F(PruneTest, SymbolicLinksAreNeitherFollowedNorRemoved) {
  // Stands for anything beyond the game folder; its file must survive whichever link leads to it.
  ScopedTempDir outside;
  WriteTestFile(outside.path(), "precious.txt", "p");
  MakeSymlink(outside.path(), dir_.Native("data/linked_folder"));
  MakeSymlink(outside.Native("precious.txt"), dir_.Native("data/linked_file"));
  // A folder whose only entry is a link: the link is kept, so the folder must count as not empty.
  MakeFolder(dir_.path(), "data/holder");
  MakeSymlink(outside.path(), dir_.Native("data/holder/link"));
  // A prune folder or remove entry reached through a link is skipped whole.
  MakeSymlink(outside.path(), dir_.Native("via"));

  // "via" is itself a link, so the walk must not even start there. via\precious.txt has a link on
  // its way, and data\linked_file is a link as its last component; CrossesLink catches both.
  const PatchManifest manifest = MakeManifest({"data\\a.bin"}, 1000, {"data", "via"},
                                              {"via\\precious.txt", "data\\linked_file"});
  PruneStaleFiles(dir_.path(), manifest, false, &list_);
  EXPECT_TRUE(PathExists(outside.Native("precious.txt")));
  EXPECT_TRUE(PathExists(dir_.Native("data/linked_folder")));
  EXPECT_TRUE(PathExists(dir_.Native("data/linked_file")));
  EXPECT_TRUE(PathExists(dir_.Native("data/holder/link")));  // its folder is not empty
  // Neither a link nor anything behind one may be reported, and the ordinary stale files are still
  // deleted.
  EXPECT_EQ(Sorted(list_), (std::vector<std::string>{"data\\b.bin", "data\\old\\c.bin"}));
}

// A name holding '\' is legal here but cannot be named by a relative game
// path: joined to its folder it would address another file, through a link or
// out of the game folder.
TEST_F(PruneTest, NamesHoldingABackslashAreLeftAlone) {
  ScopedTempDir outside;
  WriteTestFile(outside.path(), "precious.txt", "p");
  WriteTestFile(outside.path(), "inner/stale.bin", "s");
  WriteTestFile(dir_.path(), "victim.txt", "v");
  // The game folder sits one level down, so victim.txt lies outside it but within reach of "..".
  // The trailing '/' lets names be appended directly.
  const std::string game = dir_.Native("game/");
  WriteTestFile(game, "data/a.bin", "a");
  MakeFolder(game, "data/holder");
  MakeSymlink(outside.path(), game + "data/escape");
  // Joined to data, the first would be read as precious.txt behind the escape link, and the second
  // would climb out of game to victim.txt. The last is a folder: walking it as data\escape\inner
  // would reach stale.bin outside.
  const struct {
    std::string native;  // under the game folder; the last name keeps its '\'
    bool isFolder;
  } cases[] = {
      {"data/escape\\precious.txt", false},
      {"data/..\\..\\victim.txt", false},
      {"data/holder/..\\a.bin", false},  // would be the listed data\a.bin
      {"data/escape\\inner", true},
  };
  for (const auto& c : cases) {
    if (c.isFolder) {
      // Created without the test helpers, so that the '\' stays part of a single name.
      std::filesystem::create_directory(game + c.native);
    } else {
      std::ofstream(game + c.native) << "x";
    }
  }

  const PatchManifest manifest = MakeManifest({"data\\a.bin"}, 1000, {"data"});
  // The dry run goes first; it changes nothing, so the real prune meets the same tree.
  for (bool dryRun : {true, false}) {
    SCOPED_TRACE(dryRun ? "dry run" : "prune");
    // Nothing is stale: a.bin is listed, and the rest are links, names holding '\' or the folder
    // around one of them.
    EXPECT_EQ(PruneStaleFiles(game, manifest, dryRun, &list_), 0);
    EXPECT_EQ(list_, std::vector<std::string>{});
    EXPECT_TRUE(PathExists(outside.Native("precious.txt")));
    EXPECT_TRUE(PathExists(outside.Native("inner/stale.bin")));
    EXPECT_TRUE(PathExists(dir_.Native("victim.txt")));
    EXPECT_TRUE(PathExists(game + "data/a.bin"));
    // The oddly named entries themselves must also survive, not only the files their names would
    // lead to.
    for (const auto& c : cases) {
      SCOPED_TRACE(c.native);
      EXPECT_TRUE(PathExists(game + c.native));
    }
  }
}

TEST_F(PruneTest, RemoveEntries) {
  WriteTestFile(dir_.path(), "old/stale.bin", "s");
  WriteTestFile(dir_.path(), "old/settings.ini", "s");
  WriteTestFile(dir_.path(), "keep/listed.bin", "l");
  // A remove entry has to clear the attribute just as the folder walk does.
  SetReadOnly(dir_.Native("old/stale.bin"));
  // With no prune folder, only the second pass acts. Of the five entries just old\stale.bin goes:
  // settings.ini is protected by its extension, KEEP\LISTED.BIN matches a listed file without
  // case, "old" is a folder and missing.bin does not exist.
  const PatchManifest manifest = MakeManifest(
      {"keep\\listed.bin"}, 1000, {},
      {"old\\stale.bin", "old\\settings.ini", "KEEP\\LISTED.BIN", "old", "missing.bin"});
  EXPECT_EQ(PruneStaleFiles(dir_.path(), manifest, false, &list_), 1);
  EXPECT_EQ(list_, std::vector<std::string>{"old\\stale.bin"});
  EXPECT_FALSE(PathExists(dir_.Native("old/stale.bin")));
  EXPECT_TRUE(PathExists(dir_.Native("old/settings.ini")));
  EXPECT_TRUE(PathExists(dir_.Native("keep/listed.bin")));
  // Unlike the walk, remove entries never take a folder with them, and settings.ini is still
  // inside this one.
  EXPECT_TRUE(PathExists(dir_.Native("old")));
}

TEST_F(PruneTest, MissingPruneFolderIsNotAnError) {
  // "nowhere" comes first, so the count also shows that a folder that cannot be listed does not
  // stop the ones after it.
  const PatchManifest manifest = MakeManifest({}, 1000, {"nowhere", "data"});
  // Everything but data\logs\x.txt is stale.
  EXPECT_EQ(PruneStaleFiles(dir_.path(), manifest, true, &list_), 3);
}

TEST(IsProtectedPathTest, Table) {
  struct Case {
    const char* path;
    bool isProtected;
  };
  // Near misses stand beside the matches: "catalogs" and "logsx" are not the folder logs,
  // launcher.exe is a file and not the launcher folder, and "x.older" only begins like a kept
  // extension. In "x.ini.bak" the last extension decides.
  const Case cases[] = {
      {"logs\\a.txt", true},
      {"a\\Logs\\b.txt", true},
      {"catalogs\\a.txt", false},
      {"logsx\\a.txt", false},
      {"screenshot.png", true},
      {"a\\ScreenShot7\\b", true},
      {"myscreenshot.png", false},
      {"launcher\\x", true},
      {"a\\LAUNCHER\\b", true},
      {"launcher.exe", false},
      {"x.ini", true},
      {"x.INI", true},
      {"x.ini.bak", false},
      {"x.log", true},
      {"x.dmp", true},
      {"x.part", true},
      {"x.old", true},
      {"x.older", false},
      {"dir.ini\\file", false},
      {"noext", false},
      {"data\\a.bin", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Works on the text of the path alone, so none of these files has to exist.
    EXPECT_EQ(IsProtectedPath(c.path), c.isProtected);
  }
}

}  // namespace
}  // namespace miren
