// The options dialog in a real window on a private X display, driven with
// the pointer as a player would: switches, a slider drag, the tabs, then
// Save or Cancel, and what that leaves in the game's files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gamefiles/ini_document.h"
#include "gamefiles/text_file_fixtures.h"
#include "platform/files.h"
#include "tests/support/background_process.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_display.h"
#include "ui/options/option_dialog_fixture.h"

namespace miren {
namespace {

using miren::testing::kDialogAccountFile;
using miren::testing::kDialogOptionIni;
using miren::testing::kDialogPerfIni;
using miren::testing::ReadTestFile;
using miren::testing::WriteTestFile;
using platform::Point;
using platform::Rect;

constexpr const char* kAccountPath = "Documents/Logs/PlayInfo/hero.gameopt";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string::npos) end = text.size();
    if (end > begin) lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

class OptionsDialogWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(display_.Start(UnderAWindowManager(), &error)) << error;
    WriteTestFile(game_.path(), "perf.ini", kDialogPerfIni);
    WriteTestFile(home_.path(), kAccountPath, kDialogAccountFile);
  }

  virtual bool UnderAWindowManager() const { return false; }

  void WriteOptionIni(const std::string& contents) {
    WriteTestFile(game_.path(), "option.ini", contents);
  }

  // Starts the stand-in main window; it opens the dialog at once.
  void OpenDialog() {
    host_ = std::make_unique<miren::testing::BackgroundProcess>(std::vector<std::string>{
        "/usr/bin/env", "DISPLAY=" + display_.name(), "HOME=" + home_.path(),
        "XDG_CONFIG_HOME=" + home_.path() + "config", MIREN_OPTIONS_HOST_PATH, game_.path()});
    ASSERT_TRUE(host_->started());
    const std::string owner = display_.WaitForWindow("Owner");
    const std::string dialog = display_.WaitForWindow("Options");
    ASSERT_FALSE(dialog.empty()) << host_->output();
    ASSERT_TRUE(display_.WindowGeometry(owner, &ownerBounds_));
    ASSERT_TRUE(display_.WindowGeometry(dialog, &bounds_));
  }

  bool Shown(const std::string& title) const {
    std::string ids;
    return display_.XdoTool({"search", "--onlyvisible", "--name", title}, &ids) && !ids.empty();
  }

  Point At(int x, int y) const { return {bounds_.left + x, bounds_.top + y}; }

  void Click(int x, int y) { ASSERT_TRUE(display_.ClickAt(At(x, y))); }

  // Presses, moves the pointer by (dx, dy) in ten steps and releases.
  void PressAndMove(Point start, int dx, int dy) {
    const Point grab = At(start.x, start.y);
    ASSERT_TRUE(display_.XdoTool(
        {"mousemove", "--sync", std::to_string(grab.x), std::to_string(grab.y), "mousedown", "1",
         "sleep", "0.5"}));  // the window starts a move only once it has seen the press
    for (int step = 1; step <= 10; ++step) {
      display_.XdoTool({"mousemove", "--sync", std::to_string(grab.x + dx * step / 10),
                        std::to_string(grab.y + dy * step / 10)});
    }
    ASSERT_TRUE(display_.XdoTool({"mouseup", "1", "sleep", "0.3"}));
  }

  // Presses at one point, moves in steps and releases at the other.
  void Drag(int fromX, int toX, int y) {
    const Point from = At(fromX, y);
    const Point to = At(toX, y);
    const Point middle{(from.x + to.x) / 2, from.y};
    ASSERT_TRUE(display_.XdoTool(
        {"mousemove", "--sync", std::to_string(from.x), std::to_string(from.y), "mousedown", "1",
         "mousemove", "--sync", std::to_string(middle.x), std::to_string(middle.y), "mousemove",
         "--sync", std::to_string(to.x), std::to_string(to.y), "mouseup", "1"}));
  }

  // The host prints how the dialog ended and exits.
  void ExpectEnded(const std::string& result) {
    ASSERT_TRUE(host_->WaitForOutput("dialog result: ", 20)) << host_->output();
    ASSERT_TRUE(host_->WaitForOutput("\n", 5));
    EXPECT_NE(host_->output().find("dialog result: " + result), std::string::npos)
        << host_->output();
    EXPECT_EQ(host_->output().find("box: "), std::string::npos) << host_->output();
    ExpectCleanExit();
  }

  // Under the sanitizers a leak or an error makes the exit code non-zero.
  void ExpectCleanExit() {
    int exitCode = -1;
    ASSERT_TRUE(host_->WaitForExit(20, &exitCode));
    EXPECT_EQ(exitCode, 0) << host_->output();
  }

  // Glow on, Max FPS dragged from 144 to the middle (340 FPS) and two wheel
  // notches up (360 FPS), sound effects muted, Refuse duels on.
  void ChangeOnEveryPage() {
    Click(300, 508);      // Glow
    Drag(154, 201, 323);  // Max FPS knob to the middle of its track
    ASSERT_TRUE(display_.XdoTool({"click", "--repeat", "2", "--delay", "50", "4"}));
    Click(245, 84);   // Audio tab
    Click(700, 163);  // mute sound effects
    Click(395, 84);   // Game Play tab
    Click(100, 158);  // Refuse duels
  }

  std::string OptionIniText() const { return ReadTestFile(game_.Native("option.ini")); }
  std::string PerfIniText() const { return ReadTestFile(game_.Native("perf.ini")); }
  std::string AccountText() const { return ReadTestFile(home_.Native(kAccountPath)); }

  std::string ArtifactPath(const std::string& name) const {
    const std::string build = std::string(MIREN_SOURCE_DIR) + "/build";
    platform::CreateFolder(build);
    platform::CreateFolder(build + "/test-artifacts");
    return build + "/test-artifacts/" + name;
  }

  miren::testing::XDisplay display_;
  miren::testing::ScopedTempDir game_;
  miren::testing::ScopedTempDir home_;
  std::unique_ptr<miren::testing::BackgroundProcess> host_;
  Rect ownerBounds_;
  Rect bounds_;
};

TEST_F(OptionsDialogWindowTest, SaveWritesExactlyTheKeysThePlayerChanged) {
  WriteOptionIni(kDialogOptionIni);
  ASSERT_NO_FATAL_FAILURE(OpenDialog());
  // 760 x 640, centred on its owner.
  EXPECT_EQ(bounds_.width(), 760);
  EXPECT_EQ(bounds_.height(), 640);
  EXPECT_NEAR(bounds_.left + bounds_.right, ownerBounds_.left + ownerBounds_.right, 1);
  EXPECT_NEAR(bounds_.top + bounds_.bottom, ownerBounds_.top + ownerBounds_.bottom, 1);

  ASSERT_NO_FATAL_FAILURE(ChangeOnEveryPage());
  Click(245, 84);  // back to Audio, for the picture
  display_.XdoTool({"mousemove", "--sync", std::to_string(At(200, 620).x),
                    std::to_string(At(200, 620).y), "sleep", "0.3"});
  const platform::Bitmap screen = display_.Screenshot(ArtifactPath("options-window.png"));
  ASSERT_FALSE(screen.empty());
  const Point mute = At(688, 163);  // the sound effects mute switch, now on
  EXPECT_EQ(screen.GetPixel(mute.x, mute.y) & 0xFFFFFF, 0x8C5AFFu);
  const Point corner = At(0, 0);  // cut off by the rounded shape: the owner shows
  EXPECT_EQ(screen.GetPixel(corner.x, corner.y) & 0xFFFFFF, 0x20304Au);

  Click(676, 605);  // Save
  ASSERT_NO_FATAL_FAILURE(ExpectEnded("ok"));

  std::string expectedIni = Replaced(kDialogOptionIni, "bGlow= 0", "bGlow= 1");
  expectedIni = Replaced(expectedIni, "bSndMuteSfx= 0", "bSndMuteSfx= 1");
  EXPECT_EQ(OptionIniText(), expectedIni);
  EXPECT_EQ(Lines(PerfIniText()),
            (std::vector<std::string>{"[PERF]", "MaxFps=360", "HardwareVP=1"}));
  EXPECT_EQ(AccountText(), Replaced(kDialogAccountFile, "bDIS_CONFT\t0", "bDIS_CONFT\t1"));
}

TEST_F(OptionsDialogWindowTest, OpensFromTheMainWindowsOptionsButton) {
  WriteOptionIni(kDialogOptionIni);
  // Every feed of the main window points at a closed port on this machine.
  WriteTestFile(game_.path(), "launcher\\launcher.ini",
                "[Notice]\r\nFeedUrl=http://127.0.0.1:9/notices.json\r\n"
                "[ClubWar]\r\nFeedUrl=http://127.0.0.1:9/clubwar.json\r\n");
  const std::string launcher = miren::testing::InstallLauncher(MIREN_LAUNCHER_PATH, game_.path());
  host_ = std::make_unique<miren::testing::BackgroundProcess>(
      std::vector<std::string>{"/usr/bin/env", "DISPLAY=" + display_.name(), "HOME=" + home_.path(),
                               "XDG_CONFIG_HOME=" + home_.path() + "config", launcher});
  const std::string mainWindow = display_.WaitForWindow("Launcher");
  ASSERT_FALSE(mainWindow.empty()) << host_->output();
  ASSERT_TRUE(display_.WindowGeometry(mainWindow, &ownerBounds_));
  ASSERT_TRUE(display_.ClickAt({ownerBounds_.left + 982, ownerBounds_.top + 34}));  // Options
  const std::string dialog = display_.WaitForWindow("Options");
  ASSERT_FALSE(dialog.empty()) << host_->output();
  ASSERT_TRUE(display_.WindowGeometry(dialog, &bounds_));
  EXPECT_NEAR(bounds_.left + bounds_.right, ownerBounds_.left + ownerBounds_.right, 1);

  Click(300, 508);      // Glow
  Drag(154, 201, 323);  // Max FPS to 340
  Click(676, 605);      // Save
  // The dialog goes, the main window stays.
  for (int i = 0; i < 100 && Shown("Options"); ++i) display_.XdoTool({"sleep", "0.1"});
  EXPECT_FALSE(Shown("Options"));
  EXPECT_TRUE(Shown("Launcher"));
  EXPECT_EQ(OptionIniText(), Replaced(kDialogOptionIni, "bGlow= 0", "bGlow= 1"));
  EXPECT_EQ(Lines(PerfIniText()),
            (std::vector<std::string>{"[PERF]", "MaxFps=340", "HardwareVP=1"}));
  EXPECT_EQ(AccountText(), kDialogAccountFile);
}

TEST_F(OptionsDialogWindowTest, CancelLeavesEveryFileAsItWas) {
  WriteOptionIni(kDialogOptionIni);
  ASSERT_NO_FATAL_FAILURE(OpenDialog());
  ASSERT_NO_FATAL_FAILURE(ChangeOnEveryPage());
  Click(548, 605);  // Cancel
  ASSERT_NO_FATAL_FAILURE(ExpectEnded("cancel"));
  EXPECT_EQ(OptionIniText(), kDialogOptionIni);
  EXPECT_EQ(PerfIniText(), kDialogPerfIni);
  EXPECT_EQ(AccountText(), kDialogAccountFile);
  EXPECT_EQ(miren::testing::ListTreeFiles(game_.path()),
            (std::vector<std::string>{"option.ini", "perf.ini"}));
}

TEST_F(OptionsDialogWindowTest, EscapeClosesAnOpenListAndEnterSaves) {
  WriteOptionIni(kDialogOptionIni);
  ASSERT_NO_FATAL_FAILURE(OpenDialog());
  Click(600, 400);                                   // opens Players shown
  ASSERT_TRUE(display_.XdoTool({"key", "Return"}));  // nothing while the list is open
  ASSERT_TRUE(display_.XdoTool({"key", "Escape"}));  // closes only the list
  Click(300, 508);                                   // so this reaches Glow
  ASSERT_TRUE(display_.XdoTool({"key", "Return"}));
  ASSERT_NO_FATAL_FAILURE(ExpectEnded("ok"));
  EXPECT_EQ(OptionIniText(), Replaced(kDialogOptionIni, "bGlow= 0", "bGlow= 1"));
}

TEST_F(OptionsDialogWindowTest, AnEncryptedOptionIniStaysEncrypted) {
  WriteOptionIni(miren::testing::MakeEncryptedTextFile(2, kDialogOptionIni));
  ASSERT_NO_FATAL_FAILURE(OpenDialog());
  Click(300, 508);  // Glow
  Click(676, 605);  // Save
  ASSERT_NO_FATAL_FAILURE(ExpectEnded("ok"));

  const std::string saved = OptionIniText();
  EXPECT_EQ(saved.substr(0, 4), std::string("\x05\0\0\0", 4));
  EXPECT_EQ(saved.find("bGlow"), std::string::npos);
  CIniDocument document;
  ASSERT_TRUE(document.Load(game_.Native("option.ini"), {}));
  EXPECT_EQ(document.GetInt("GRAPHIC OPTION", "bGlow", -1), 1);
  EXPECT_EQ(document.GetInt("SOUND OPTION", "nSndMusic", 0), -1000);
  EXPECT_EQ(document.GetInt("SCREEN OPTION", "dwScrWidth", 0), 1600);
}

TEST_F(OptionsDialogWindowTest, WithoutOptionIniOnlyTheWarningAppears) {
  ASSERT_TRUE((host_ = std::make_unique<miren::testing::BackgroundProcess>(std::vector<std::string>{
                   "/usr/bin/env", "DISPLAY=" + display_.name(), "HOME=" + home_.path(),
                   MIREN_OPTIONS_HOST_PATH, game_.path()}))
                  ->started());
  ASSERT_TRUE(host_->WaitForOutput("dialog result: cancel", 20)) << host_->output();
  EXPECT_NE(host_->output().find("box: option.ini not found. Run the game once to create it."),
            std::string::npos);
  ExpectCleanExit();
  EXPECT_EQ(miren::testing::ListTreeFiles(game_.path()), std::vector<std::string>{"perf.ini"});
}

// Moving the window needs a window manager.
class OptionsDialogManagedTest : public OptionsDialogWindowTest {
 protected:
  bool UnderAWindowManager() const override { return true; }
};

TEST_F(OptionsDialogManagedTest, TheTopBandMovesTheDialogAndTheTabsDoNot) {
  WriteOptionIni(kDialogOptionIni);
  ASSERT_NO_FATAL_FAILURE(OpenDialog());
  const std::string dialog = display_.WaitForWindow("Options");
  // The window manager may still be placing the window; wait until it stays.
  Rect before;
  for (int i = 0; i < 20 && !(before == bounds_); ++i) {
    before = bounds_;
    display_.XdoTool({"sleep", "0.3"});
    ASSERT_TRUE(display_.WindowGeometry(dialog, &bounds_));
  }
  ASSERT_NO_FATAL_FAILURE(PressAndMove({300, 30}, 120, 50));
  ASSERT_TRUE(display_.WindowGeometry(dialog, &bounds_));
  EXPECT_EQ(bounds_.left - before.left, 120);
  EXPECT_EQ(bounds_.top - before.top, 50);
  EXPECT_EQ(bounds_.width(), 760);

  // A press on a tab or below the band does not move it.
  const Rect moved = bounds_;
  ASSERT_NO_FATAL_FAILURE(PressAndMove({100, 84}, 80, 40));
  ASSERT_NO_FATAL_FAILURE(PressAndMove({300, 300}, 80, 40));
  ASSERT_TRUE(display_.WindowGeometry(dialog, &bounds_));
  EXPECT_EQ(bounds_, moved);

  // The dialog still answers where it now is.
  Click(300, 508);  // Glow
  Click(676, 605);  // Save
  ASSERT_NO_FATAL_FAILURE(ExpectEnded("ok"));
  EXPECT_EQ(OptionIniText(), Replaced(kDialogOptionIni, "bGlow= 0", "bGlow= 1"));
}

}  // namespace
}  // namespace miren
