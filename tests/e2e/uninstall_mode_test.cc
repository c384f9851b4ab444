// The uninstall modes of the built launcher, run from a temporary folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

class UninstallModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    launcher_ = testing::InstallLauncher(MIREN_LAUNCHER_PATH, game_.path());
    WriteTestFile(game_.path(), "launcher/launcher.ini", "[Patch]\r\nUrl=http://127.0.0.1:9/\r\n");
    WriteTestFile(game_.path(), "launcher/filecache.txt",
                  "0cc175b9c0f1b6a831c399e269772661 1 0 data\\Game Data.bin\r\n"
                  "0cc175b9c0f1b6a831c399e269772661 1 0 GameClient.exe\r\n");
    WriteTestFile(game_.path(), "data/Game Data.bin", "a");
    WriteTestFile(game_.path(), "data/Game Data.bin.part", "a");
    WriteTestFile(game_.path(), "GameClient.exe", "g");
    WriteTestFile(game_.path(), "data/my notes.txt", "player");
  }

  void MarkInstalled() { WriteTestFile(game_.path(), "launcher/installed.txt", "installer 1\r\n"); }

  int Run(const char* mode) { return RunProcess({launcher_, mode}, outside_.path()).exitCode; }

  ScopedTempDir game_;
  ScopedTempDir outside_;
  std::string launcher_;
};

TEST_F(UninstallModeTest, AFolderTheInstallerDidNotMakeIsLeftAlone) {
  const std::vector<std::string> before = ListTreeFiles(game_.path());
  EXPECT_EQ(Run("/uninstallcheck"), 2);
  EXPECT_EQ(Run("/UNINSTALL"), 2);
  EXPECT_EQ(ListTreeFiles(game_.path()), before);
}

TEST_F(UninstallModeTest, CheckListsWhatWouldGoAndDeletesNothing) {
  MarkInstalled();
  const std::vector<std::string> before = ListTreeFiles(game_.path());
  EXPECT_EQ(Run("/uninstallcheck"), 0);
  const std::string report = ReadTestFile(game_.Native("launcher/uninstall-check.txt"));
  EXPECT_TRUE(
      report.starts_with("result 6 (folders 2, programs running 0)\r\n"
                         "data\\Game Data.bin\r\ndata\\Game Data.bin.part\r\nGameClient.exe\r\n"))
      << report;
  EXPECT_EQ(ListTreeFiles(game_.path()).size(), before.size() + 1);  // + the report
}

TEST_F(UninstallModeTest, UninstallRemovesTheGameAndTheLauncherFolderOnly) {
  MarkInstalled();
  EXPECT_EQ(Run("/uninstall"), 0);
  // The launcher's own file is the installer's script's to remove.
  const std::string self = launcher_.substr(game_.path().size());
  EXPECT_EQ(ListTreeFiles(game_.path()), (std::vector<std::string>{self, "data\\my notes.txt"}));
}

}  // namespace
}  // namespace miren
