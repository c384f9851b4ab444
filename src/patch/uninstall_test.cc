#include "patch/uninstall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

using testing::ListTreeFiles;
using testing::MakeSymlink;
using testing::PathExists;
using testing::ScopedTempDir;
using testing::WriteTestFile;

std::string CacheLine(const std::string& path) {
  return "d41d8cd98f00b204e9800998ecf8427e 1 0 " + path + "\r\n";
}

class UninstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteTestFile(game_.path(), "launcher/installed.txt", "installer 1\r\n");
    WriteTestFile(game_.path(), "launcher/launcher.ini", "[Patch]\r\nUrl=http://x/\r\n");
    WriteTestFile(game_.path(), "launcher/Theme/logo.png", "l");
    WriteTestFile(game_.path(), "GameClient.exe", "g");
    WriteTestFile(game_.path(), "Data/Map/one.bin", "1");
    WriteTestFile(game_.path(), "Data/Map/one.bin.part", "p");
    WriteTestFile(game_.path(), "Data/Map/one.bin.old", "o");
    WriteTestFile(game_.path(), "Data/param.ini", "i");
    WriteTestFile(game_.path(), "Data/Map/mine.txt", "player");
    WriteTestFile(game_.path(), "screenshots/s1.png", "s");
    WriteTestFile(game_.path(), "logs/game.log", "l");
    WriteTestFile(outside_.path(), "precious.bin", "p");
    std::string cache;
    for (const char* path :
         {"GameClient.exe", "Data\\Map\\one.bin", "Data\\param.ini", "DATA\\MAP\\ONE.BIN",
          "logs\\game.log", "screenshots\\s1.png", "Data\\Gone.bin"}) {
      cache += CacheLine(path);
    }
    WriteTestFile(game_.path(), "launcher/filecache.txt", cache);
  }

  ScopedTempDir game_;
  ScopedTempDir outside_;
};

TEST_F(UninstallTest, PlansTheCachedFilesTheirLeftoversAndTheLauncherFolder) {
  EXPECT_TRUE(IsInstalledFolder(game_.path()));
  const UninstallPlan plan = PlanUninstall(game_.path());
  std::vector<std::string> launcherFiles(plan.files.begin() + 5, plan.files.end());
  std::sort(launcherFiles.begin(), launcherFiles.end());
  EXPECT_EQ(
      std::vector<std::string>(plan.files.begin(), plan.files.begin() + 5),
      (std::vector<std::string>{"GameClient.exe", "Data\\Map\\one.bin", "Data\\Map\\one.bin.part",
                                "Data\\Map\\one.bin.old", "Data\\param.ini"}));
  EXPECT_EQ(launcherFiles,
            (std::vector<std::string>{"launcher\\Theme\\logo.png", "launcher\\filecache.txt",
                                      "launcher\\installed.txt", "launcher\\launcher.ini"}));
  EXPECT_EQ(plan.folders,
            (std::vector<std::string>{"Data\\Map", "launcher\\Theme", "Data", "launcher"}));
}

TEST_F(UninstallTest, RemovesWhatItPlannedAndKeepsThePlayersFiles) {
  EXPECT_TRUE(CarryOutUninstall(game_.path(), PlanUninstall(game_.path())).empty());
  EXPECT_EQ(
      ListTreeFiles(game_.path()),
      (std::vector<std::string>{"Data\\Map\\mine.txt", "logs\\game.log", "screenshots\\s1.png"}));
  EXPECT_FALSE(PathExists(game_.Native("launcher")));
  EXPECT_TRUE(PathExists(outside_.Native("precious.bin")));
}

TEST_F(UninstallTest, EmptiedFoldersGoAndTheGameFolderStays) {
  testing::WriteTestFile(game_.path(), "launcher/filecache.txt", CacheLine("Data\\Map\\one.bin"));
  for (const char* path : {"Data/Map/mine.txt", "Data/param.ini", "GameClient.exe"}) {
    std::remove(game_.Native(path).c_str());
  }
  CarryOutUninstall(game_.path(), PlanUninstall(game_.path()));
  EXPECT_FALSE(PathExists(game_.Native("Data")));
  EXPECT_TRUE(PathExists(game_.path()));
}

// Cached paths that would leave the folder, or reach through a link, are
// never acted on.
TEST_F(UninstallTest, NeverReachesOutOfTheGameFolder) {
  MakeSymlink(outside_.path(), game_.Native("Linked"));
  MakeSymlink(outside_.Native("precious.bin"), game_.Native("direct.bin"));
  const std::string outsideName = outside_.path().substr(0, outside_.path().size() - 1);
  const std::string escape = "..\\" + outsideName.substr(outsideName.find_last_of("/\\") + 1);
  std::string cache;
  for (const std::string& path :
       {escape + "\\precious.bin", std::string("Linked\\precious.bin"), std::string("direct.bin"),
        std::string("Data\\.\\..\\..\\x"), std::string("C:\\Windows\\win.ini"),
        std::string("\\etc\\passwd"), std::string("Data//Map\\one.bin"),
        "Data/../" + escape + "/precious.bin"}) {
    cache += CacheLine(path);
  }
  WriteTestFile(game_.path(), "launcher/filecache.txt", cache);
  const UninstallPlan plan = PlanUninstall(game_.path());
  for (const std::string& file : plan.files) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(file.starts_with("launcher\\"));
  }
  CarryOutUninstall(game_.path(), plan);
  EXPECT_TRUE(PathExists(outside_.Native("precious.bin")));
  EXPECT_TRUE(PathExists(game_.Native("Data/Map/one.bin")));
}

TEST_F(UninstallTest, ALinkInTheLauncherFolderStaysWithItsFolder) {
  MakeSymlink(outside_.path(), game_.Native("launcher/Theme/elsewhere"));
  CarryOutUninstall(game_.path(), PlanUninstall(game_.path()));
  EXPECT_TRUE(PathExists(game_.Native("launcher/Theme/elsewhere")));
  EXPECT_FALSE(PathExists(game_.Native("launcher/launcher.ini")));
  EXPECT_TRUE(PathExists(outside_.Native("precious.bin")));
}

TEST(UninstallMarkerTest, OnlyARegularMarkerFileMakesAnInstall) {
  ScopedTempDir none;
  EXPECT_FALSE(IsInstalledFolder(none.path()));
  ScopedTempDir folder;
  testing::MakeFolder(folder.path(), "launcher/installed.txt");
  EXPECT_FALSE(IsInstalledFolder(folder.path()));
  ScopedTempDir linked;
  ScopedTempDir real;
  WriteTestFile(real.path(), "launcher/installed.txt", "installer 1\r\n");
  MakeSymlink(real.Native("launcher"), linked.Native("launcher"));
  EXPECT_FALSE(IsInstalledFolder(linked.path()));
  EXPECT_TRUE(IsInstalledFolder(real.path()));
}

}  // namespace
}  // namespace miren
