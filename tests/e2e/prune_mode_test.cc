// The prune modes of the built launcher, run from a temporary game folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_lock.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

using testing::ListTreeFiles;
using testing::PathExists;
using testing::ReadTestFile;
using testing::RunProcess;
using testing::ScopedTempDir;
using testing::WriteTestFile;

// 1000 listed files (the prune's threshold), one prune folder and one remove entry.
std::string ManifestText() {
  std::string text = "version 12\r\nmaintenance 0\r\n";
  text += "file 0cc175b9c0f1b6a831c399e269772661 1 data/Keep.bin\r\n";
  for (int i = 1; i < 1000; ++i) {
    text += "file 0cc175b9c0f1b6a831c399e269772661 1 other/f" + std::to_string(i) + "\r\n";
  }
  text += "prune data/\r\nremove loose.bin\r\n";
  return text;
}

class PruneModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    launcher_ = testing::InstallLauncher(MIREN_LAUNCHER_PATH, game_.path());
    WriteTestFile(game_.path(), "my manifest.txt", ManifestText());
    WriteTestFile(game_.path(), "data/keep.bin", "k");
    WriteTestFile(game_.path(), "data/stale/one.bin", "s");
    WriteTestFile(game_.path(), "data/game.ini", "i");
    WriteTestFile(game_.path(), "data/screenshot1.png", "p");
    WriteTestFile(game_.path(), "loose.bin", "l");
    testing::MakeSymlink(outside_.path(), game_.Native("data/escape"));
    WriteTestFile(outside_.path(), "precious.bin", "p");
  }

  // Runs the launcher from another folder: its base folder is its own folder.
  std::string Run(const std::vector<std::string>& arguments, const std::string& report) {
    std::vector<std::string> argv = {launcher_};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const testing::ProcessResult result = RunProcess(argv, outside_.path());
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return report.empty() ? "" : ReadTestFile(game_.Native("launcher/" + report));
  }

  ScopedTempDir game_;
  ScopedTempDir outside_;
  std::string launcher_;
};

TEST_F(PruneModeTest, DryRunReportsWithoutDeleting) {
  const std::vector<std::string> before = ListTreeFiles(game_.path());
  const std::string report = Run({"/PRUNECHECK", "\"my manifest.txt\""}, "prune-check.txt");
  const std::string header = "result 2 (manifest files 1000, prune folders 1)\r\n";
  EXPECT_EQ(report, header + "data\\stale\\one.bin\r\nloose.bin\r\n");
  // + the report, the folder's lock (a dry run takes it too) and the support log
  EXPECT_EQ(ListTreeFiles(game_.path()).size(), before.size() + 3);
  EXPECT_TRUE(PathExists(game_.Native("launcher/launcher.log")));
  EXPECT_TRUE(PathExists(game_.Native("data/stale/one.bin")));
}

TEST_F(PruneModeTest, PruneDeletesExactlyTheStaleFiles) {
  const std::string report = Run({"/prune", "my manifest.txt"}, "prune-done.txt");
  EXPECT_EQ(
      report,
      "result 2 (manifest files 1000, prune folders 1)\r\ndata\\stale\\one.bin\r\nloose.bin\r\n");
  EXPECT_FALSE(PathExists(game_.Native("data/stale")));
  EXPECT_FALSE(PathExists(game_.Native("loose.bin")));
  for (const char* kept :
       {"data/keep.bin", "data/game.ini", "data/screenshot1.png", "my manifest.txt"}) {
    SCOPED_TRACE(kept);
    EXPECT_TRUE(PathExists(game_.Native(kept)));
  }
}

TEST_F(PruneModeTest, PruneLeavesALinkAndWhatItLeadsToAlone) {
  Run({"/prune", "my manifest.txt"}, "prune-done.txt");
  EXPECT_TRUE(PathExists(game_.Native("data/escape")));
  EXPECT_TRUE(PathExists(outside_.Native("precious.bin")));
}

TEST_F(PruneModeTest, AbsoluteManifestPath) {
  WriteTestFile(outside_.path(), "m.txt", ManifestText());
  const std::string report = Run({"/prunecheck", outside_.Native("m.txt")}, "prune-check.txt");
  EXPECT_EQ(report.substr(0, report.find('\r')), "result 2 (manifest files 1000, prune folders 1)");
}

TEST_F(PruneModeTest, RelativeManifestPathMayNameASubFolder) {
  WriteTestFile(game_.path(), "patches/v12/m.txt", ManifestText());
  for (const char* argument : {"patches\\v12\\m.txt", "\"patches/v12/m.txt\""}) {
    SCOPED_TRACE(argument);
    const std::string report = Run({"/prunecheck", argument}, "prune-check.txt");
    EXPECT_EQ(report.substr(0, report.find('\r')),
              "result 2 (manifest files 1000, prune folders 1)");
  }
}

TEST_F(PruneModeTest, UnusableManifestsGiveResultMinusOne) {
  struct Case {
    const char* name;
    std::string contents;  // empty name: no file at all
    const char* header;
  };
  const Case cases[] = {
      {"missing.txt", "", "result -1 (manifest files 0, prune folders 0)\r\n"},
      {"empty.txt", "", "result -1 (manifest files 0, prune folders 0)\r\n"},
      {"noversion.txt", "file 0cc175b9c0f1b6a831c399e269772661 1 a\nprune data\n",
       "result -1 (manifest files 1, prune folders 1)\r\n"},
      {"binary.txt", std::string("\0\xff\x01version", 10),
       "result -1 (manifest files 0, prune folders 0)\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) != "missing.txt") WriteTestFile(game_.path(), c.name, c.contents);
    EXPECT_EQ(Run({"/prune", c.name}, "prune-done.txt"), c.header);
  }
  EXPECT_TRUE(PathExists(game_.Native("data/stale/one.bin")));
}

TEST_F(PruneModeTest, SmallManifestPrunesNothing) {
  WriteTestFile(game_.path(), "small.txt",
                "version 1\nfile 0cc175b9c0f1b6a831c399e269772661 1 data/keep.bin\nprune data\n");
  EXPECT_EQ(Run({"/prune", "small.txt"}, "prune-done.txt"),
            "result 0 (manifest files 1, prune folders 1)\r\n");
  EXPECT_TRUE(PathExists(game_.Native("data/stale/one.bin")));
}

TEST_F(PruneModeTest, KeywordWithoutArgumentIsNotAPruneMode) {
  for (const char* line : {"/prunecheck", "/prune", "/prune   "}) {
    SCOPED_TRACE(line);
    Run({line}, "");
    EXPECT_FALSE(PathExists(game_.Native("launcher")));
  }
  EXPECT_TRUE(PathExists(game_.Native("loose.bin")));
}

// Without a blank after it the patch keyword is not the patch mode: no report.
TEST_F(PruneModeTest, PatchKeywordRunTogetherWithMoreIsNotThePatchMode) {
  WriteTestFile(game_.path(), "launcher/launcher.ini", "[Patch]\r\nUrl = http://127.0.0.1:9/\r\n");
  for (const char* line : {"/patchnowX", "/PATCHNOW8", "/patchnow\t8"}) {
    SCOPED_TRACE(line);
    Run({line}, "");
    EXPECT_FALSE(PathExists(game_.Native("launcher/patchnow.txt")));
  }
}

// The base folder is not cut to an old fixed-size buffer, and blanks in it are
// no separators.
TEST_F(PruneModeTest, BaseFolderWithBlanksBeyondTheOldPathLimit) {
  const std::string deep = "Game Folder " + std::string(120, 'a') + "/" + std::string(120, 'b') +
                           " x/" + std::string(60, 'c') + "/";
  const std::string folder = outside_.Native(deep);
  ASSERT_GT(folder.size(), 300u);
  testing::MakeFolder(outside_.path(), deep);
  const std::string launcher = testing::InstallLauncher(MIREN_LAUNCHER_PATH, folder);
  WriteTestFile(folder, "m.txt", ManifestText());
  WriteTestFile(folder, "data/stale.bin", "s");

  const testing::ProcessResult result = RunProcess({launcher, "/prunecheck", "m.txt"}, "/");
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(ReadTestFile(folder + "launcher/prune-check.txt"),
            "result 1 (manifest files 1000, prune folders 1)\r\ndata\\stale.bin\r\n");
}

// Another process holding the folder's lock (a running update) stops both
// prune modes at once: nothing is deleted, the result is -1 and standard
// error says why.
TEST_F(PruneModeTest, APruneBesideARunningUpdateDoesNothing) {
  testing::MakeFolder(game_.path(), "launcher");
  platform::FileLock update;
  ASSERT_EQ(update.TryAcquire(game_.Native("launcher/patch.lock")),
            platform::LockOutcome::kAcquired);
  for (const char* mode : {"/prunecheck", "/prune"}) {
    SCOPED_TRACE(mode);
    std::vector<std::string> argv = {launcher_, mode, "my manifest.txt"};
    const testing::ProcessResult result = RunProcess(argv, outside_.path());
    EXPECT_EQ(result.exitCode, 0);
#ifndef _WIN32  // a window program's standard error goes nowhere there
    EXPECT_NE(result.output.find("another update is running in this folder"), std::string::npos)
        << result.output;
#endif
    const bool dryRun = std::string(mode) == "/prunecheck";
    const std::string report =
        ReadTestFile(game_.Native(dryRun ? "launcher/prune-check.txt" : "launcher/prune-done.txt"));
    EXPECT_EQ(report, "result -1 (manifest files 1000, prune folders 1)\r\n");
  }
  EXPECT_TRUE(PathExists(game_.Native("loose.bin")));
  EXPECT_TRUE(PathExists(game_.Native("data/stale/one.bin")));
}

// A report that cannot be created is skipped. Where the report folder
// cannot be made, neither can the folder's lock: the prune refuses to run.
TEST_F(PruneModeTest, ReportThatCannotBeWrittenIsSkipped) {
  WriteTestFile(game_.path(), "launcher", "a file where the report folder belongs");
  const std::vector<std::vector<std::string>> lines = {
      {"/prunecheck", "my manifest.txt"}, {"/patchnow"}, {"/prune", "my manifest.txt"}};
  for (const std::vector<std::string>& line : lines) {
    SCOPED_TRACE(line[0]);
    Run(line, "");
    EXPECT_EQ(ReadTestFile(game_.Native("launcher")), "a file where the report folder belongs");
  }
  EXPECT_TRUE(PathExists(game_.Native("loose.bin")));
}

}  // namespace
}  // namespace miren
