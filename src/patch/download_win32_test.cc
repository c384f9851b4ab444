// Replacing files that Windows holds because a program uses them.
#include <gtest/gtest.h>

#include "patch/download_test_fixture.h"
#include "platform/files.h"
#include "tests/support/held_file.h"

namespace miren {
namespace {

using namespace download_testing;

TEST_F(DownloadTest, AFileInUseThatMayBeRenamedIsMovedAsideToOld) {
  // A running program or a loaded library: no replace, but a rename.
  const ManifestFile entry = Serve("Launcher.exe", "the new launcher");
  WriteTestFile(game_.path(), "Launcher.exe", "the running launcher");
  WriteTestFile(game_.path(), "Launcher.exe.old", "a copy from an earlier update");
  std::string error;
  {
    miren::testing::HeldFile running(Target(entry), /*allowRename=*/true);
    ASSERT_TRUE(running.held());
    ASSERT_TRUE(Download(entry, &error)) << error;
  }
  EXPECT_EQ(ReadTestFile(Target(entry)), "the new launcher");
  EXPECT_EQ(ReadTestFile(Target(entry) + ".old"), "the running launcher");
  EXPECT_FALSE(PathExists(Target(entry) + ".part"));
}

TEST_F(DownloadTest, AFileHeldWithoutDeleteSharingCannotBeReplaced) {
  const ManifestFile entry = Serve("data\\locked.bin", PatternBody(3000));
  WriteTestFile(game_.path(), "data/locked.bin", "held by the game");
  std::string error;
  {
    miren::testing::HeldFile game(Target(entry), /*allowRename=*/false);
    ASSERT_TRUE(game.held());
    EXPECT_FALSE(Download(entry, &error));
  }
  EXPECT_EQ(error, "cannot replace " + Target(entry) + " (close the game first)");
  EXPECT_EQ(ReadTestFile(Target(entry)), "held by the game");
  EXPECT_FALSE(PathExists(Target(entry) + ".part"));
  // What arrived stays counted: progress never goes back.
  EXPECT_EQ(shared_.bytesDone.load(), 3000u);
}

TEST_F(DownloadTest, GameFoldersBeyondTheAnsiCodePageAndThePathLimitWork) {
  // A game folder whose name no ANSI code page holds, deep enough that its
  // files lie past MAX_PATH.
  std::string folder = game_.path() + "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0 \xE6\xB8\xB8\xE6\x88\x8F\\";
  ASSERT_TRUE(platform::CreateFolder(folder));
  for (char part : {'d', 'e'}) {
    folder += std::string(120, part) + "\\";
    ASSERT_TRUE(platform::CreateFolder(folder));
  }
  run_.gameFolder = folder;
  const ManifestFile entry = Serve("data\\file.bin", PatternBody(70000));
  std::string error;
  ASSERT_TRUE(DownloadAndVerify(*internet_, entry, shared_, &error)) << error;
  const std::string target = folder + "data\\file.bin";
  EXPECT_GT(target.size(), 260u);
  EXPECT_EQ(platform::ComputeFileMd5(target), entry.md5);
  EXPECT_FALSE(PathExists(target + ".part"));
}

}  // namespace
}  // namespace miren
