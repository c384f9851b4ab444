// An uninstall waits for every program that runs from the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/background_process.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

using testing::ListTreeFiles;
using testing::ReadTestFile;
using testing::RunProcess;
using testing::ScopedTempDir;
using testing::WriteTestFile;

TEST(UninstallBusyTest, ARunningGameKeepsEveryFile) {
  ScopedTempDir game;
  const std::string launcher = testing::InstallLauncher(MIREN_LAUNCHER_PATH, game.path());
  WriteTestFile(game.path(), "launcher/installed.txt", "installer 1\r\n");
  WriteTestFile(game.path(), "launcher/filecache.txt",
                "0cc175b9c0f1b6a831c399e269772661 1 0 GameClient\r\n");
  // A stand-in for the game, running from the folder until the test ends.
  std::filesystem::copy_file("/bin/sleep", game.Native("GameClient"));
  testing::BackgroundProcess running({game.Native("GameClient"), "60"});
  ASSERT_TRUE(running.started());
  const std::vector<std::string> before = ListTreeFiles(game.path());

  EXPECT_EQ(RunProcess({launcher, "/uninstall"}).exitCode, 3);
  EXPECT_EQ(ListTreeFiles(game.path()), before);
  EXPECT_EQ(RunProcess({launcher, "/uninstallcheck"}).exitCode, 3);
  const std::string report = ReadTestFile(game.Native("launcher/uninstall-check.txt"));
  EXPECT_NE(report.find("\r\nrunning " + game.Native("GameClient") + "\r\n"), std::string::npos)
      << report;
  running.Stop();
}

}  // namespace
}  // namespace miren
