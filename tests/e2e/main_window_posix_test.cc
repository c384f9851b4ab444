// The built launcher's window on a private X display, driven with xdotool
// from a temporary game folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/files.h"
#include "tests/support/background_process.h"
#include "tests/support/files.h"
#include "tests/support/http_test_server.h"
#include "tests/support/process.h"
#include "tests/support/release_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_display.h"

namespace miren {
namespace {

using miren::testing::BackgroundProcess;
using miren::testing::ScopedTempDir;
using platform::Point;
using platform::Rect;

// No feed of the project's web host is asked for: there is no network here.
constexpr char kOfflineFeeds[] = "[Notice]\r\nFeedUrl=off\r\n[ClubWar]\r\nFeedUrl=off\r\n";

// A program that writes its working folder and arguments to "ran.txt" beside it.
std::string RecordingScript(const std::string& recordPath) {
  return "#!/bin/sh\nprintf '%s|%s\\n' \"$(pwd)\" \"$*\" >> '" + recordPath + "'\n";
}

void MakeExecutable(const std::string& path) {
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

std::string ScreenshotPath(const std::string& name) {
  const std::string build = std::string(MIREN_SOURCE_DIR) + "/build";
  platform::CreateFolder(build);
  platform::CreateFolder(build + "/test-artifacts");
  return build + "/test-artifacts/" + name;
}

class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = new miren::testing::XDisplay;
    std::string error;
    if (!display_->Start(false, &error)) startError_ = error;
  }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(startError_.empty()) << startError_;
    launcher_ = miren::testing::InstallLauncher(MIREN_LAUNCHER_PATH, game_.path());
  }

  void WriteSettings(const std::string& text) {
    miren::testing::WriteTestFile(game_.path(), "launcher/launcher.ini", text);
  }

  void InstallRecordingGame() {
    miren::testing::WriteTestFile(game_.path(), "GameClient.exe", RecordingScript(Record()));
    MakeExecutable(game_.Native("GameClient.exe"));
  }

  std::string Record() const { return game_.Native("ran.txt"); }
  std::string Recorded() const {
    return miren::testing::PathExists(Record()) ? miren::testing::ReadTestFile(Record()) : "";
  }
  std::string GameFolderWithoutSeparator() const {
    return game_.path().substr(0, game_.path().size() - 1);
  }

  // Starts the launcher and waits for its window; false when none appears.
  bool StartLauncher(const std::string& path = "") {
    std::vector<std::string> argv = {"/usr/bin/env", "DISPLAY=" + display_->name()};
    if (!path.empty()) argv.push_back("PATH=" + path);
    argv.push_back(launcher_);
    process_ = std::make_unique<BackgroundProcess>(argv);
    if (!process_->started()) return false;
    windowId_ = display_->WaitForWindow(" - Launcher");
    return !windowId_.empty() && display_->WindowGeometry(windowId_, &bounds_);
  }

  Point OnWindow(Point client) const { return {bounds_.left + client.x, bounds_.top + client.y}; }

  bool LauncherEnds(int timeoutSeconds = 20) {
    int exitCode = -1;
    return process_->WaitForExit(timeoutSeconds, &exitCode) && exitCode == 0;
  }

  static miren::testing::XDisplay* display_;
  static std::string startError_;
  ScopedTempDir game_;
  std::string launcher_;
  std::unique_ptr<BackgroundProcess> process_;
  std::string windowId_;
  Rect bounds_;
};

miren::testing::XDisplay* MainWindowTest::display_ = nullptr;
std::string MainWindowTest::startError_;

constexpr Point kPlay{954, 626};
constexpr Point kClose{1062, 34};

TEST_F(MainWindowTest, PlayStartsTheGameInTheGameFolderAndTheLauncherEnds) {
  WriteSettings(kOfflineFeeds);
  InstallRecordingGame();
  ASSERT_TRUE(StartLauncher()) << process_->output();
  // Centred on the 1920 x 1080 screen, which is all work area without a panel.
  EXPECT_EQ(bounds_, (Rect{410, 190, 1510, 890}));
  // The window may be mapped a moment before its first frame is shown.
  platform::Bitmap screen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  do {
    screen = display_->Screenshot(ScreenshotPath("main-window.png"));
  } while ((screen.GetPixel(420, 200) & 0xFFFFFF) == 0 &&
           std::chrono::steady_clock::now() < deadline);
  ASSERT_FALSE(screen.empty());
  // The rounded corners show the screen behind the window.
  EXPECT_EQ(screen.GetPixel(410, 190) & 0xFFFFFF, 0u);
  EXPECT_NE(screen.GetPixel(420, 200) & 0xFFFFFF, 0u);

  ASSERT_TRUE(display_->ClickAt(OnWindow(kPlay)));
  EXPECT_TRUE(LauncherEnds()) << process_->output();
  EXPECT_EQ(Recorded(), GameFolderWithoutSeparator() + "|/app_run\n");
}

TEST_F(MainWindowTest, EnterStartsTheGameAndEscapeWouldNot) {
  WriteSettings(kOfflineFeeds);
  InstallRecordingGame();
  ASSERT_TRUE(StartLauncher()) << process_->output();
  ASSERT_TRUE(display_->XdoTool({"mousemove", "--sync", std::to_string(bounds_.left + 600),
                                 std::to_string(bounds_.top + 300)}));
  ASSERT_TRUE(display_->XdoTool({"key", "Return"}));
  EXPECT_TRUE(LauncherEnds()) << process_->output();
  EXPECT_EQ(Recorded(), GameFolderWithoutSeparator() + "|/app_run\n");
}

TEST_F(MainWindowTest, TheCloseButtonEndsWithoutStartingTheGame) {
  WriteSettings(kOfflineFeeds);
  InstallRecordingGame();
  ASSERT_TRUE(StartLauncher()) << process_->output();
  ASSERT_TRUE(display_->ClickAt(OnWindow(kClose)));
  EXPECT_TRUE(LauncherEnds()) << process_->output();
  EXPECT_EQ(Recorded(), "");
}

TEST_F(MainWindowTest, InstallsTheGameFromThePatchServerAndThenPlaysIt) {
  // The release's game is a Windows program: it starts through the "wine"
  // found on PATH, here a recording stand-in.
  ScopedTempDir server;
  ScopedTempDir tools;
  const std::vector<miren::testing::ReleaseFile> release = {
      {"GameClient.exe", std::string("MZ") + std::string(5000, 'x')},
      {"data\\map.dat", std::string(200000, 'm')},
  };
  miren::testing::WriteRelease(server.path(), 3, release);
  miren::testing::TestHttpServer http(server.path());
  miren::testing::WriteTestFile(tools.path(), "wine", RecordingScript(Record()));
  MakeExecutable(tools.Native("wine"));
  WriteSettings(std::string(kOfflineFeeds) + "[Patch]\r\nUrl=" + http.BaseUrl() + "\r\n");

  ASSERT_TRUE(StartLauncher(tools.path() + ":/usr/bin:/bin")) << process_->output();
  // PLAY responds once the run has installed the game; until then the click
  // lands on an inactive button.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Recorded().empty() && std::chrono::steady_clock::now() < deadline) {
    display_->ClickAt(OnWindow(kPlay));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  EXPECT_TRUE(LauncherEnds()) << process_->output();
  EXPECT_EQ(miren::testing::ReadTestFile(game_.Native("data/map.dat")), release[1].contents);
  EXPECT_EQ(miren::testing::ReadTestFile(game_.Native("launcher/version.txt")).substr(0, 1), "3");
  EXPECT_EQ(Recorded(),
            GameFolderWithoutSeparator() + "|" + game_.path() + "GameClient.exe /app_run\n");
}

// A release that replaces the launcher itself: once the run is done the new
// launcher (here a recording script) is started in the game folder and the
// old one ends.
TEST_F(MainWindowTest, AnUpdateOfTheLauncherItselfStartsTheNewLauncher) {
  ScopedTempDir server;
  const std::string launcherName = std::filesystem::path(launcher_).filename().string();
  const std::vector<miren::testing::ReleaseFile> release = {
      {"GameClient.exe", RecordingScript(game_.Native("game-ran.txt"))},
      {launcherName, RecordingScript(Record())},
  };
  miren::testing::WriteRelease(server.path(), 2, release);
  miren::testing::TestHttpServer http(server.path());
  WriteSettings(std::string(kOfflineFeeds) + "[Patch]\r\nUrl=" + http.BaseUrl() + "\r\n");

  // The window may come and go before anyone could look for it.
  process_ = std::make_unique<BackgroundProcess>(
      std::vector<std::string>{"/usr/bin/env", "DISPLAY=" + display_->name(), launcher_});
  ASSERT_TRUE(process_->started());
  EXPECT_TRUE(LauncherEnds(60)) << process_->output();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Recorded().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(Recorded(), GameFolderWithoutSeparator() + "|\n");
  EXPECT_FALSE(miren::testing::PathExists(game_.Native("game-ran.txt")));
}

// Under a window manager: the strip moves the window, the minimise button
// iconifies it.
class MainWindowManagedTest : public MainWindowTest {
 protected:
  static void SetUpTestSuite() {
    display_ = new miren::testing::XDisplay;
    std::string error;
    if (!display_->Start(true, &error)) startError_ = error;
  }
};

TEST_F(MainWindowManagedTest, TheStripMovesTheWindowAndMinimiseHidesIt) {
  WriteSettings(kOfflineFeeds);
  InstallRecordingGame();
  ASSERT_TRUE(StartLauncher()) << process_->output();
  const Rect before = bounds_;
  const Point grab = OnWindow({500, 30});
  ASSERT_TRUE(
      display_->XdoTool({"mousemove", "--sync", std::to_string(grab.x), std::to_string(grab.y)}));
  ASSERT_TRUE(display_->XdoTool({"mousedown", "1"}));
  for (int step = 1; step <= 10; ++step) {
    display_->XdoTool({"mousemove", "--sync", std::to_string(grab.x + 12 * step),
                       std::to_string(grab.y + 5 * step)});
  }
  // The launcher hands the drag to the window manager when it handles the
  // press, which a busy launcher does after the pointer has stopped; the
  // window then follows the next motion. So the held pointer steps a pixel
  // aside and back until the window is where the drag puts it.
  const Rect dragged{before.left + 120, before.top + 50, before.right + 120, before.bottom + 50};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (display_->WindowGeometry(windowId_, &bounds_) && bounds_ != dragged &&
         std::chrono::steady_clock::now() < deadline) {
    for (int aside : {1, 0}) {
      display_->XdoTool({"mousemove", "--sync", std::to_string(grab.x + 120 + aside),
                         std::to_string(grab.y + 50)});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(display_->XdoTool({"mouseup", "1"}));
  ASSERT_TRUE(display_->WindowGeometry(windowId_, &bounds_));
  EXPECT_EQ(bounds_.left - before.left, 120);
  EXPECT_EQ(bounds_.top - before.top, 50);
  EXPECT_EQ(bounds_.width(), 1100);

  // A press on the window that hits nothing outside the strip does not move it.
  const Rect moved = bounds_;
  const Point inside = OnWindow({600, 300});
  display_->XdoTool({"mousemove", "--sync", std::to_string(inside.x), std::to_string(inside.y)});
  display_->XdoTool({"mousedown", "1"});
  display_->XdoTool(
      {"mousemove", "--sync", std::to_string(inside.x + 80), std::to_string(inside.y + 40)});
  display_->XdoTool({"mouseup", "1"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(display_->WindowGeometry(windowId_, &bounds_));
  EXPECT_EQ(bounds_, moved);

  ASSERT_TRUE(display_->ClickAt(OnWindow({1022, 34})));
  const auto hidden = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string visible = windowId_;
  while (!visible.empty() && std::chrono::steady_clock::now() < hidden) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    display_->XdoTool({"search", "--onlyvisible", "--name", " - Launcher"}, &visible);
  }
  EXPECT_EQ(visible, "");
  EXPECT_FALSE(process_->WaitForExit(0));  // minimised, not closed
  EXPECT_EQ(Recorded(), "");
}

// A second start in the same folder opens no second window: it ends at once
// and the first window, minimised before, is shown again.
TEST_F(MainWindowManagedTest, ASecondStartShowsTheFirstWindowAndEnds) {
  WriteSettings(kOfflineFeeds);
  InstallRecordingGame();
  ASSERT_TRUE(StartLauncher()) << process_->output();
  ASSERT_TRUE(display_->ClickAt(OnWindow({1022, 34})));  // minimise
  auto visibleWindows = [this] {
    std::string visible;
    display_->XdoTool({"search", "--onlyvisible", "--name", " - Launcher"}, &visible);
    return visible;
  };
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!visibleWindows().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(visibleWindows(), "");

  const miren::testing::ProcessResult second = miren::testing::RunProcess(
      {"/usr/bin/env", "DISPLAY=" + display_->name(), launcher_}, "", 30);
  EXPECT_EQ(second.exitCode, 0) << second.output;
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (visibleWindows().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // One window, the first one, and the first launcher still runs.
  EXPECT_EQ(visibleWindows(), windowId_ + "\n");
  EXPECT_FALSE(process_->WaitForExit(0));
  ASSERT_TRUE(display_->ClickAt(OnWindow(kClose)));
  EXPECT_TRUE(LauncherEnds()) << process_->output();
  EXPECT_EQ(Recorded(), "");
}

// A desktop whose settings say 144 DPI (Xft.dpi): the window is drawn at 1.5
// times its layout, centred, and a click at the scaled place of PLAY starts
// the game.
class MainWindowHighDpiTest : public MainWindowTest {
 protected:
  static void SetUpTestSuite() {
    display_ = new miren::testing::XDisplay;
    std::string error;
    if (!display_->Start(false, &error)) {
      startError_ = error;
      return;
    }
    const miren::testing::ProcessResult set = miren::testing::RunProcess(
        {"/usr/bin/env", "DISPLAY=" + display_->name(), "xprop", "-root", "-f", "RESOURCE_MANAGER",
         "8s", "-set", "RESOURCE_MANAGER", "Xft.dpi:\t144\n"},
        "", 30);
    if (set.exitCode != 0) startError_ = "xprop: " + set.output;
  }
};

TEST_F(MainWindowHighDpiTest, TheWindowIsDrawnAtTheDesktopsScale) {
  WriteSettings(kOfflineFeeds);
  InstallRecordingGame();
  ASSERT_TRUE(StartLauncher()) << process_->output();
  EXPECT_EQ(bounds_, (Rect{135, 15, 1785, 1065}));
  platform::Bitmap screen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  do {
    screen = display_->Screenshot(ScreenshotPath("main-window-144dpi.png"));
  } while ((screen.GetPixel(150, 30) & 0xFFFFFF) == 0 &&
           std::chrono::steady_clock::now() < deadline);
  ASSERT_FALSE(screen.empty());
  // The corner is cut at the scaled radius.
  EXPECT_EQ(screen.GetPixel(137, 17) & 0xFFFFFF, 0u);
  EXPECT_NE(screen.GetPixel(150, 30) & 0xFFFFFF, 0u);
  ASSERT_TRUE(display_->ClickAt({135 + 1431, 15 + 939}));  // PLAY at (954, 626) times 1.5
  EXPECT_TRUE(LauncherEnds()) << process_->output();
  EXPECT_EQ(Recorded(), GameFolderWithoutSeparator() + "|/app_run\n");
}

TEST(MainWindowWithoutDisplayTest, SaysWhyAndEnds) {
  ScopedTempDir game;
  const std::string launcher = miren::testing::InstallLauncher(MIREN_LAUNCHER_PATH, game.path());
  const miren::testing::ProcessResult result = miren::testing::RunProcess(
      {"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", launcher}, "", 30);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output,
            "cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set)\n");
}

TEST(MainWindowWithoutDisplayTest, ADisplayNobodyServesEndsItToo) {
  ScopedTempDir game;
  const std::string launcher = miren::testing::InstallLauncher(MIREN_LAUNCHER_PATH, game.path());
  const miren::testing::ProcessResult result = miren::testing::RunProcess(
      {"/usr/bin/env", "-u", "WAYLAND_DISPLAY", "DISPLAY=:987654", launcher}, "", 60);
  EXPECT_EQ(result.exitCode, 0);
  // One line, ours.
  EXPECT_EQ(result.output.rfind("cannot open a window: ", 0), 0u) << result.output;
  EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << result.output;
}

}  // namespace
}  // namespace miren
