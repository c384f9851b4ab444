/*
 * Tests the manifest comparison directly on hand-built manifests, then through the diff command on
 * manifest files written to a temporary folder. The direct tests pad their manifests with filler,
 * because the number of files listed decides whether prune and remove lines take effect. The
 * command test covers the text output, the JSON output and the refusal of a malformed manifest.
 */
#include "tools/release/release_diff.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tools/commands/command_result.h"

namespace miren::tools {
namespace {

// The digest is one character repeated 32 times. The comparison treats it as plain text, so
// characters outside hexadecimal such as 'n' serve as well.
ManifestFile File(const std::string& path, char digit, std::uint64_t size) {
  return {path, std::string(32, digit), size};
}

// Follows the pointers into the compared manifests, so those must still be alive when this is
// called.
std::vector<std::string> Paths(const std::vector<const ManifestFile*>& files) {
  std::vector<std::string> paths;
  for (const ManifestFile* file : files) paths.push_back(file->path);
  return paths;
}

// Enough files for the launcher to act on prune and remove lines.
void AddFiller(PatchManifest* manifest, size_t count) {
  for (size_t i = 0; i < count; ++i)
    manifest->files.push_back(File("fill\\" + std::to_string(i), 'f', 1));
}

TEST(DiffManifestsTest, SplitsDownloadsDeletionsAndLeftovers) {
  PatchManifest before;
  before.version = 1;
  // Each entry stands for one outcome: same, changed digest, changed size, pruned, protected by
  // path or name inside the prune folder, removed by name, and left over outside both.
  before.files = {File("same.bin", 'a', 10),         File("Changed.bin", 'b', 20),
                  File("resized.bin", 'c', 30),      File("data\\stale.bin", 'd', 40),
                  File("data\\logs\\x.txt", 'e', 1), File("data\\keep.ini", 'e', 1),
                  File("old\\gone.bin", 'e', 1),     File("loose.bin", 'e', 1)};
  AddFiller(&before, 1000);
  PatchManifest after;
  after.version = 2;
  // SAME.bin differs from the old entry only in the case of its path and is no download. For
  // changed.bin the digest differs in case, 'b' against 'B', and that does count as a change.
  after.files = {File("SAME.bin", 'a', 10), File("changed.bin", 'B', 20),
                 File("resized.bin", 'c', 31), File("new.bin", 'n', 5)};
  AddFiller(&after, 1000);
  after.pruneList = {"data"};
  after.removeList = {"old\\gone.bin", "never\\there.bin"};

  const ReleaseDiff diff = DiffManifests(before, after);
  EXPECT_EQ(Paths(diff.added), (std::vector<std::string>{"new.bin"}));
  EXPECT_EQ(Paths(diff.changed), (std::vector<std::string>{"changed.bin", "resized.bin"}));
  // The new sizes count, so resized.bin adds 31 and not 30: 56 bytes in all.
  EXPECT_EQ(diff.downloadBytes, 20u + 31u + 5u);
  EXPECT_EQ(diff.pruned, (std::vector<std::string>{"data\\stale.bin"}));
  EXPECT_EQ(diff.removed, (std::vector<std::string>{"old\\gone.bin"}));
  // Protected files inside the prune folder stay, like files outside it.
  EXPECT_EQ(diff.orphaned,
            (std::vector<std::string>{"data\\keep.ini", "data\\logs\\x.txt", "loose.bin"}));
  EXPECT_FALSE(diff.pruneRefused);
}

TEST(DiffManifestsTest, BelowTheThresholdNothingIsDeleted) {
  PatchManifest before;
  before.files = {File("data\\stale.bin", 'd', 40)};
  // The count that matters is that of the new manifest: its 999 filler files are one short of the
  // 1000 at which deletions start.
  AddFiller(&before, 998);
  PatchManifest after;
  AddFiller(&after, 999);
  after.pruneList = {"data"};
  const ReleaseDiff diff = DiffManifests(before, after);
  EXPECT_TRUE(diff.pruneRefused);
  EXPECT_TRUE(diff.pruned.empty());
  EXPECT_EQ(diff.orphaned, (std::vector<std::string>{"data\\stale.bin"}));
}

TEST(DiffCommandTest, ReportsCountsAndWarnings) {
  miren::testing::ScopedTempDir dir;
  const std::string d(32, 'a');
  // Both manifests carry version 5, which brings the "not above the old one" warning. The new one
  // lists two files and a prune line, which brings the warning about the threshold.
  miren::testing::WriteTestFile(dir.path(), "old.txt", "version 5\nfile " + d + " 3 a.bin\n");
  miren::testing::WriteTestFile(
      dir.path(), "new.txt",
      "version 5\nfile " + d + " 3 a.bin\nfile " + d + " 2048 b.bin\nprune data\n");
  CommandResult run = RunCommand(RunDiffCommand, {dir.Native("old.txt"), dir.Native("new.txt")});
  EXPECT_EQ(run.exit, kExitOk);
  const std::string& text = run.out;
  EXPECT_NE(text.find("download 1 file, 2.0 KiB (2048 bytes)\n  new b.bin"), std::string::npos)
      << text;
  EXPECT_NE(text.find("deletes nothing below 1000"), std::string::npos) << text;
  EXPECT_NE(text.find("not above the old one"), std::string::npos) << text;

  run = RunCommand(RunDiffCommand, {dir.Native("old.txt"), dir.Native("new.txt"), "--json"});
  ASSERT_EQ(run.exit, kExitOk) << run.err;
  const nlohmann::json json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json["download"]["files"], 1);
  EXPECT_EQ(json["download"]["bytes"], 2048);
  EXPECT_EQ(json["download"]["new"][0]["path"], "b.bin");
  // The prune line is refused with so few files, so the JSON reports no deletions.
  EXPECT_EQ(json["delete"]["files"], 0);
  EXPECT_EQ(json["warnings"].size(), 2u);

  // A manifest the launcher would not accept ends in a usage error, and the message gives the
  // file's name and the reason.
  miren::testing::WriteTestFile(dir.path(), "bad.txt", "no version here\n");
  run = RunCommand(RunDiffCommand, {dir.Native("old.txt"), dir.Native("bad.txt")});
  EXPECT_EQ(run.exit, kExitUsage);
  EXPECT_NE(run.err.find(
                "bad.txt: the launcher refuses it (\"bad manifest\"): it has no \"version\" line"),
            std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace miren::tools
