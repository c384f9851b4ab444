// The Linux installer "patchtool installer" makes from the built launcher,
// installed into a temporary home and used as a player would.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/background_process.h"
#include "tests/support/files.h"
#include "tests/support/http_test_server.h"
#include "tests/support/process.h"
#include "tests/support/release_fixture.h"
#include "tests/support/temp_dir.h"

namespace miren {
namespace {

using testing::ListTreeFiles;
using testing::PathExists;
using testing::ProcessResult;
using testing::ReadTestFile;
using testing::RunProcess;
using testing::ScopedTempDir;
using testing::WriteTestFile;

constexpr char kTitle[] = "Miren Ünited";
constexpr char kAppId[] = "miren-nited";

class LinuxInstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ini_ = "; the operator's own comment\r\n[Launcher]\r\nServerName = " + std::string(kTitle) +
           "\r\nVersion = 2.4\r\n[Patch]\r\nUrl = " + server_.BaseUrl() + "/\r\nThreads = 4\r\n";
    WriteTestFile(work_.path(), "launcher.ini", ini_);
    ASSERT_EQ(Run({"convert", "-size", "300x300", "xc:#3366cc", work_.Native("icon.png")}).exitCode,
              0);
    const ProcessResult built =
        Patchtool({"--launcher", MIREN_LAUNCHER_PATH, "--ini", work_.Native("launcher.ini"),
                   "--out", work_.Native("setup.run"), "--icon", work_.Native("icon.png")});
    ASSERT_EQ(built.exitCode, 0) << built.output;
    data_ = home_.Native(".local/share/");
    target_ = data_ + kTitle + "/";
  }

  // Runs a program named by its path or looked up on PATH.
  static ProcessResult Run(std::vector<std::string> argv, const std::string& folder = "") {
    argv.insert(argv.begin(), "/usr/bin/env");
    return RunProcess(argv, folder);
  }

  ProcessResult Patchtool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {MIREN_PATCHTOOL_PATH, "installer"});
    return Run(arguments);
  }

  // Runs a program as the player: their own home, no XDG_DATA_HOME.
  ProcessResult AsPlayer(const std::vector<std::string>& argv) {
    std::vector<std::string> full = {"-u", "XDG_DATA_HOME", "HOME=" + home_.path()};
    full.insert(full.end(), argv.begin(), argv.end());
    return Run(full, work_.path());
  }

  ProcessResult Install() {
    return AsPlayer({"sh", work_.Native("setup.run"), "--quiet", "--", "--silent"});
  }

  std::string Entry() const { return data_ + "applications/" + kAppId + ".desktop"; }

  ScopedTempDir served_;
  testing::TestHttpServer server_{served_.path()};
  ScopedTempDir work_;
  ScopedTempDir home_;
  std::string ini_;
  std::string data_;
  std::string target_;
};

TEST_F(LinuxInstallerTest, InstallsForThePlayerWithEntryIconsAndSettings) {
  const ProcessResult installed = Install();
  ASSERT_EQ(installed.exitCode, 0) << installed.output;
  EXPECT_EQ(ReadTestFile(target_ + "launcher/launcher.ini"), ini_);
  EXPECT_EQ(ReadTestFile(target_ + "Launcher"), ReadTestFile(MIREN_LAUNCHER_PATH));
  struct stat status {};
  ASSERT_EQ(stat((target_ + "uninstall").c_str(), &status), 0);
  EXPECT_NE(status.st_mode & S_IXUSR, 0u);

  const ProcessResult valid = Run({"desktop-file-validate", Entry()});
  EXPECT_EQ(valid.exitCode, 0) << valid.output;
  const std::string entry = ReadTestFile(Entry());
  EXPECT_NE(entry.find("\nExec=\"" + target_ + "Launcher\"\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nName=" + std::string(kTitle) + "\n"), std::string::npos) << entry;
  for (const char* size : {"48", "128", "256"}) {
    SCOPED_TRACE(size);
    const std::string icon =
        data_ + "icons/hicolor/" + size + "x" + size + "/apps/" + kAppId + ".png";
    EXPECT_EQ(Run({"identify", "-format", "%wx%h", icon}).output, std::string(size) + "x" + size);
  }
}

TEST_F(LinuxInstallerTest, PatchesPlaysAndUninstallsLeavingOnlyThePlayersFiles) {
  testing::WriteRelease(served_.path(), 3,
                        {{"GameClient", "game"}, {"data\\Map 01.dat", "map"}, {"data\\b.bin", ""}});
  ASSERT_EQ(Install().exitCode, 0);
  ASSERT_EQ(Run({target_ + "Launcher", "/patchnow"}).exitCode, 0);
  EXPECT_TRUE(ReadTestFile(target_ + "launcher/patchnow.txt").starts_with("result ok\r\n"))
      << ReadTestFile(target_ + "launcher/patchnow.txt");
  EXPECT_EQ(ReadTestFile(target_ + "data/Map 01.dat"), "map");
  WriteTestFile(target_, "screenshots/shot1.png", "a player's picture");
  WriteTestFile(target_, "data/notes.txt", "a player's file");

  const ProcessResult removed = AsPlayer({target_ + "uninstall", "--silent"});
  ASSERT_EQ(removed.exitCode, 0) << removed.output;
  EXPECT_NE(removed.output.find("was kept"), std::string::npos) << removed.output;
  EXPECT_EQ(ListTreeFiles(target_),
            (std::vector<std::string>{"data\\notes.txt", "screenshots\\shot1.png"}));
  EXPECT_FALSE(PathExists(Entry()));
  EXPECT_EQ(ListTreeFiles(data_ + "icons"), std::vector<std::string>{});

  // With nothing of the player's left, the folder goes too.
  std::remove((target_ + "data/notes.txt").c_str());
  std::remove((target_ + "screenshots/shot1.png").c_str());
  ASSERT_EQ(Install().exitCode, 0);
  ASSERT_EQ(AsPlayer({target_ + "uninstall", "--silent"}).exitCode, 0);
  EXPECT_EQ(ListTreeFiles(home_.path()), std::vector<std::string>{});
}

TEST_F(LinuxInstallerTest, ACopiedUninstallDeletesNothing) {
  ASSERT_EQ(Install().exitCode, 0);
  ScopedTempDir other;
  WriteTestFile(other.path(), "Launcher", "someone else's program");
  WriteTestFile(other.path(), "launcher/launcher.ini", "theirs");
  WriteTestFile(other.path(), "data/file.bin", "theirs");
  ASSERT_EQ(Run({"cp", target_ + "uninstall", other.Native("uninstall")}).exitCode, 0);
  const std::vector<std::string> before = ListTreeFiles(other.path());
  const ProcessResult copied = AsPlayer({other.Native("uninstall"), "--silent"});
  EXPECT_EQ(copied.exitCode, 2) << copied.output;
  EXPECT_NE(copied.output.find("Nothing was removed"), std::string::npos) << copied.output;
  EXPECT_EQ(ListTreeFiles(other.path()), before);
  EXPECT_TRUE(PathExists(Entry()));
}

TEST_F(LinuxInstallerTest, InstallingOverAnInstallKeepsANewerLauncherAndTheState) {
  ASSERT_EQ(Install().exitCode, 0);
  // The self-update brought a newer launcher; the game has state.
  WriteTestFile(target_, "Launcher", "#!/bin/sh\necho newer\n");
  WriteTestFile(target_, "launcher/version.txt", "7\r\n");
  WriteTestFile(target_, "launcher/launcher.ini", "[Patch]\r\nUrl=http://old/\r\n");
  WriteTestFile(target_, "GameClient", "game");
  ASSERT_EQ(Install().exitCode, 0);
  EXPECT_EQ(ReadTestFile(target_ + "Launcher"), "#!/bin/sh\necho newer\n");
  EXPECT_EQ(ReadTestFile(target_ + "launcher/version.txt"), "7\r\n");
  EXPECT_EQ(ReadTestFile(target_ + "GameClient"), "game");
  EXPECT_EQ(ReadTestFile(target_ + "launcher/launcher.ini"), ini_);

  // An older launcher in the folder is replaced.
  const struct utimbuf old { 1000000000, 1000000000 };
  ASSERT_EQ(utime((target_ + "Launcher").c_str(), &old), 0);
  ASSERT_EQ(Install().exitCode, 0);
  EXPECT_EQ(ReadTestFile(target_ + "Launcher"), ReadTestFile(MIREN_LAUNCHER_PATH));
}

TEST_F(LinuxInstallerTest, WhileTheGameRunsTheUninstallRemovesNothing) {
  ASSERT_EQ(Install().exitCode, 0);
  ASSERT_EQ(Run({"cp", "/bin/sleep", target_ + "GameClient"}).exitCode, 0);
  WriteTestFile(target_, "launcher/filecache.txt",
                "d41d8cd98f00b204e9800998ecf8427e 1 0 GameClient\r\n");
  testing::BackgroundProcess game({target_ + "GameClient", "60"});
  ASSERT_TRUE(game.started());
  const std::vector<std::string> before = ListTreeFiles(home_.path());
  const ProcessResult busy = AsPlayer({target_ + "uninstall", "--silent"});
  EXPECT_EQ(busy.exitCode, 3) << busy.output;
  EXPECT_NE(busy.output.find("Close them"), std::string::npos) << busy.output;
  EXPECT_EQ(ListTreeFiles(home_.path()), before);
  game.Stop();
}

TEST(InstallerCommandTest, RefusesWhatCannotMakeAWorkingInstaller) {
  ScopedTempDir work;
  WriteTestFile(work.path(), "no-url.ini", "[Launcher]\r\nServerName=X\r\n");
  WriteTestFile(work.path(), "good.ini", "[Patch]\r\nUrl=http://127.0.0.1/\r\n");
  WriteTestFile(work.path(), "icon.png", "");
  WriteTestFile(work.path(), "script.sh", "#!/bin/sh\n");
  const std::string out = work.Native("setup.run");
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    int exitCode;
    std::string message;
  };
  const std::string launcher = MIREN_LAUNCHER_PATH;
  const Case cases[] = {
      {{"--launcher", launcher, "--ini", work.Native("no-url.ini"), "--icon",
        work.Native("icon.png")},
       {},
       1,
       "has no [Patch] Url"},
      {{"--launcher", launcher, "--ini", work.Native("missing.ini")}, {}, 1, "cannot read"},
      {{"--launcher", work.Native("script.sh"), "--ini", work.Native("good.ini")},
       {},
       1,
       "is neither a Windows nor a Linux program"},
      {{"--launcher", launcher, "--ini", work.Native("good.ini")}, {}, 1, "needs --icon FILE"},
      {{"--launcher", launcher, "--ini", work.Native("good.ini"), "--icon", work.Native("icon.png"),
        "--sign-pkcs12", work.Native("good.ini")},
       {},
       2,
       "only a Windows installer is signed"},
      {{"--launcher", launcher, "--ini", work.Native("good.ini"), "--icon",
        work.Native("icon.png")},
       {"PATH=/nonexistent"},
       1,
       "is not installed: install the Debian package imagemagick"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> argv = {"/usr/bin/env"};
    argv.insert(argv.end(), c.environment.begin(), c.environment.end());
    argv.insert(argv.end(), {MIREN_PATCHTOOL_PATH, "installer", "--out", out});
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const ProcessResult result = RunProcess(argv);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    EXPECT_FALSE(PathExists(out));
    EXPECT_FALSE(PathExists(out + ".partial"));
  }
}

}  // namespace
}  // namespace miren
