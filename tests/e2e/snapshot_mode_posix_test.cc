// "Launcher /uishot <folder>" with no display at all, run from a temporary
// game folder whose theme is an image pack made by patchtool, whose feeds
// and patch server are on loopback and whose login server listens. The
// pictures are copied to build/test-artifacts/uishot/ for people to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/files.h"
#include "platform/image_codec.h"
#include "services/club_war.h"
#include "tests/support/files.h"
#include "tests/support/http_test_server.h"
#include "tests/support/process.h"
#include "tests/support/tcp_listener.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_display.h"
#include "ui/render/window_fixtures.h"

namespace miren {
namespace {

using miren::testing::ReadTestFile;
using miren::testing::ScopedTempDir;
using miren::testing::TestHttpServer;
using miren::testing::WriteTestFile;
using platform::Bitmap;
using platform::Rect;

// A file the snapshot run must produce, with the exact size in pixels it must decode to.
struct Picture {
  const char* name;
  int width;
  int height;
};

// The order matters: the test loads the pictures in this order and compares them by index. 04b and
// 04c take indexes 4 and 5, so 05-maintenance is index 6 and the Discord panel is 8. A picture
// inserted in the middle shifts the numbers in the table of changes.
constexpr Picture kMainPictures[] = {
    {"01-home.png", 1100, 700},
    {"02-play-hover.png", 1100, 700},
    {"03-tab-hover.png", 1100, 700},
    {"04-clubwar-soon-updating.png", 1100, 700},
    {"04b-download-slow.png", 1100, 700},
    {"04c-download-measuring.png", 1100, 700},
    {"05-maintenance-no-clubwar.png", 1100, 700},
    {"06-failed-offline.png", 1100, 700},
    {"07-discord-panel.png", 1100, 700},
};
constexpr Picture kOptionsPictures[] = {
    {"08-options-video.png", 760, 640},    {"09-options-audio.png", 760, 640},
    {"10-options-gameplay.png", 760, 640}, {"11-options-interface.png", 760, 640},
    {"12-options-list.png", 760, 640},
};

// Screen mode Borderless at 1600 x 900; each switch and volume chosen so a
// wrong key or mapping shows in the report.
constexpr char kOptionIni[] =
    "[SCREEN OPTION]\r\n"
    "dwScrWidth= 1600\r\n"
    "dwScrHeight= 900\r\n"
    "uScrRefreshHz= 75\r\n"
    "bScrWindowed= 1\r\n"
    "bScrWndFullSize= 1\r\n"
    "[GRAPHIC OPTION]\r\n"
    "dwVideoLevel= 2\r\n"
    "dwShadowChar= 3\r\n"
    "dwSkinDetail= 2\r\n"
    "dwFogRange= 0\r\n"
    "dwTextureFilter= 4\r\n"
    "bBuff= 1\r\n"
    "bShadowLand= 0\r\n"
    "bRealReflect= 1\r\n"
    "bRefract= 0\r\n"
    "bGlow= 1\r\n"
    "bPost= 2\r\n"
    "bClickEffect= 1\r\n"
    "bTargetEffect= 0\r\n"
    "bMineEffect= 1\r\n"
    "bCharacterSimple= 1\r\n"
    "bHideSkillEffect= 0\r\n"
    "bShowPing= 0\r\n"
    "bShowRadar= 1\r\n"
    "bShowMegaphone= 0\r\n"
    "bShowPKCombo= 1\r\n"
    "bPKComboSound= 0\r\n"
    "nUIScale= 110\r\n"
    "[SOUND OPTION]\r\n"
    "bSndMuteSfx= 1\r\n"
    "bSndMuteMap= 0\r\n"
    "bSndMuteMusic= 1\r\n"
    "nSndSfx= -1000\r\n"
    "nSndMap= -2500\r\n"
    "nSndMusic= 0\r\n"
    "nSndPKCombo= -300\r\n";

// The four values differ from one another, so two keys mixed up by the reader would show in the
// perf.ini line of the report.
constexpr char kPerfIni[] =
    "[PERF]\r\nMaxFps=144\r\nFullDetailPlayers=20\r\nMaxPlayersDrawn=50\r\nHardwareVP=1\r\n";

// The account written last; an older one holds the opposite of every value.
constexpr char kNewerAccount[] =
    "[PlayInfo]\r\n"
    "bDIS_CONFT\t1\r\nbDIS_TRADE\t0\r\nbDIS_PARTY\t1\r\nbDIS_FRIEND\t0\r\n"
    "bDIS_RIDE\t1\r\nbNON_Rebirth\t0\r\nbPrivateStats\t0\r\nbFORCED_ATTACK\t1\r\n"
    "bMOVABLE_ON_CHAT\t1\r\nbNAME_DISPLAY\t0\r\nbSHOW_SIMPLEHP\t1\r\nbSHOW_TIP\t0\r\n";
// Since every value is reversed, reading this account in place of the newer one, or mixing the
// two, changes the numbered slots of the expected report.
constexpr char kOlderAccount[] =
    "[PlayInfo]\r\n"
    "bDIS_CONFT\t0\r\nbDIS_TRADE\t1\r\nbDIS_PARTY\t0\r\nbDIS_FRIEND\t1\r\n"
    "bDIS_RIDE\t0\r\nbNON_Rebirth\t1\r\nbPrivateStats\t1\r\nbFORCED_ATTACK\t0\r\n"
    "bMOVABLE_ON_CHAT\t0\r\nbNAME_DISPLAY\t1\r\nbSHOW_SIMPLEHP\t0\r\nbSHOW_TIP\t1\r\n";

// What the editor must have read from the files above. Without a display
// there are no display modes, so the stored resolution is the only one and
// its stored rate the only rate (index 0 each).
const std::vector<std::string> kExpectedOptionsRead = {
    "option.ini volumes: sfx -1000, map -2500, music 0, kill streak -300",
    "option.ini nUIScale 110",
    "perf.ini MaxFps 144, FullDetailPlayers 20, MaxPlayersDrawn 50, HardwareVP 1",
    ".gameopt files: 2, read: yes",
    "0=1 1=0 2=0 3=2 4=3 5=2 6=0 7=4 8=1 9=2 10=0 11=0 12=1 13=0 14=1 15=0 16=1 17=1 18=1 "
    "19=0 20=1 21=1 22=0 23=0 24=1 25=0 26=1 27=1 28=0 29=1 30=1 31=1 32=0 33=1 34=0 35=1 "
    "36=0 37=0 38=1 39=1 40=0 41=1 42=0 43=50 44=0 45=100 46=85 47=15 ",
};

constexpr char kNoticeJson[] = R"({"items": [
  {"level": "event", "title": "Lantern festival tonight", "body": ["Double drops until 23:59 WIB."]},
  {"level": "maintenance", "title": "Maintenance on Tuesday", "body": ["02:00 to 04:00 WIB."]},
  {"level": "info", "title": "Patch notes 4.2", "body": ["New maps in region 03."]}
]})";

// Splits at LF and drops one CR before it, so either line ending compares equal. Empty lines in
// the middle are kept, but a final line break adds no empty line: "a\r\n\r\nb\r\n" gives "a", ""
// and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    // A last line without a line break runs to the end of the text; begin then becomes size + 1
    // and the loop ends.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    begin = end + 1;
  }
  return lines;
}

// How many pixels of the area differ between two pictures of one size.
int DifferingPixels(const Bitmap& a, const Bitmap& b, const Rect& area) {
  // The right and bottom edges are exclusive, so {0, 0, 1100, 700} covers a whole main picture.
  // The area must lie inside both bitmaps, as nothing clips it here.
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) ++count;
    }
  }
  return count;
}

// Each test first writes its settings, then calls RunSnapshot and inspects the output folder. The
// theme pack and the option files are optional, and leaving them out is itself a case.
class SnapshotModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    launcher_ = miren::testing::InstallLauncher(MIREN_LAUNCHER_PATH, game_.path());
    WriteTestFile(game_.path(), "GameClient.exe", "#!/bin/sh\n");
  }

  // The theme as an operator ships it: artwork packed by patchtool.
  void WriteThemePack() {
    using miren::testing::Png;
    WriteTestFile(art_.path(), "logos/miren.png", Png(miren::testing::PaintedLogo()));
    WriteTestFile(art_.path(), "backgrounds/dusk.png",
                  Png(miren::testing::PaintedLandscape(1100, 700, 0xFF2B2160, 0xFFE0784A)));
    // The two thumbnail names must match Item1 and Item2 in the [Thumbs] section that
    // WriteSettings produces.
    WriteTestFile(art_.path(), "thumbs/siege.png",
                  Png(miren::testing::PaintedLandscape(420, 190, 0xFF162A5C, 0xFF5CB0D8)));
    WriteTestFile(art_.path(), "thumbs/market.png",
                  Png(miren::testing::PaintedLandscape(420, 190, 0xFF4A1E3C, 0xFFF0A050)));
    // The folder is made before patchtool runs, since the pack is written straight into it.
    platform::CreateFolder(game_.Native("Textures"));
    const miren::testing::ProcessResult packed =
        miren::testing::RunProcess({MIREN_PATCHTOOL_PATH, "imagepack", art_.path(),
                                    game_.Native("Textures/miren_launcher.mpk")});
    ASSERT_EQ(packed.exitCode, 0) << packed.output;
  }

  // launcher.ini and param.ini pointing every service at loopback.
  void WriteSettings(const std::string& feedBase, const std::string& patchUrl, int loginPort) {
    // The login port decides what the launcher can reach: the port of a live listener for a server
    // that is up, a closed port for one that is down.
    WriteTestFile(game_.path(), "param.ini",
                  "[ETC OPTION]\r\nClientWindowTitle = Miren Online\r\n"
                  "[SERVER SET]\r\nLoginServerAddress = 127.0.0.1\r\nLoginServerPort = " +
                      std::to_string(loginPort) + "\r\n");
    // The backslash in the name leads to the same file as launcher/launcher.ini, the spelling used
    // when a test reads it back. An empty patchUrl leaves the Url key present without a value.
    WriteTestFile(
        game_.path(), "launcher\\launcher.ini",
        "[Launcher]\r\nServerName = Miren\r\nVersion = 4.2.0\r\n"
        "[Patch]\r\nUrl = " +
            patchUrl +
            "\r\n"
            "[Notice]\r\nFeedUrl = " +
            feedBase +
            "/web/notice.json\r\n"
            "[ClubWar]\r\nFeedUrl = " +
            feedBase +
            "/web/club-war.json\r\n"
            "[Event]\r\nTitle = Siege of Varenholt\r\nLine1 = Double drops on every raid\r\n"
            "Line2 = Until Sunday 23:59 WIB\r\n"
            "[Links]\r\nDiscord = https://discord.gg/miren\r\n"
            "[Thumbs]\r\nItem1 = siege.png|Siege of Varenholt\r\n"
            "Item2 = market.png|Winter market\r\n");
  }

  void WriteOptionFiles() {
    WriteTestFile(game_.path(), "option.ini", kOptionIni);
    WriteTestFile(game_.path(), "perf.ini", kPerfIni);
    // The accounts go under home_ because RunSnapshot passes that folder to the launcher as HOME.
    WriteTestFile(home_.path(), "Documents/Logs/PlayInfo/older.gameopt", kOlderAccount);
    WriteTestFile(home_.path(), "Documents/Logs/PlayInfo/newer.gameopt", kNewerAccount);
    // Both files are written within moments of each other, so their times could be too close to
    // tell apart. Taking the newer file's time and setting the older one 24 hours before it makes
    // the order certain.
    const auto older =
        std::filesystem::last_write_time(home_.Native("Documents/Logs/PlayInfo/newer.gameopt"));
    std::filesystem::last_write_time(home_.Native("Documents/Logs/PlayInfo/older.gameopt"),
                                     older - std::chrono::hours(24));
  }

  // Runs the launcher with no display, or on `display`; the folder is passed
  // in quotes.
  miren::testing::ProcessResult RunSnapshot(const std::string& folder,
                                            const std::string& display = "") {
    // The launcher is started through env so that a display inherited from the developer's session
    // is removed first. A requested display is added after the -u options, because env expects its
    // options before the assignments.
    std::vector<std::string> argv = {"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"};
    if (!display.empty()) argv.push_back("DISPLAY=" + display);
    // HOME and XDG_CONFIG_HOME point into the temporary folder, which keeps the user's real
    // settings out of the run. The quotes around the folder reach the launcher literally, as no
    // shell strips them.
    for (const std::string& argument :
         {"HOME=" + home_.path(), "XDG_CONFIG_HOME=" + home_.path() + "config", launcher_,
          std::string("/uishot"), "\"" + folder + "\""}) {
      argv.push_back(argument);
    }
    return miren::testing::RunProcess(argv, "/", /*timeoutSeconds=*/60);
  }

  ScopedTempDir game_;
  ScopedTempDir art_;
  ScopedTempDir home_;
  ScopedTempDir output_;
  std::string launcher_;
};

TEST_F(SnapshotModeTest, TakesEveryPictureAndTheOptionsReadWithoutADisplay) {
  WriteThemePack();
  // The server and the login listener must both exist before WriteSettings, since their ports go
  // into the files, and both must stay alive until the run has ended.
  TestHttpServer server;
  // The feed states both its own time and the next war, so the gap is 2 days and 5 hours
  // (190,800,000 ms) on whatever day the test runs.
  const std::int64_t now = 1765000000000;
  server.SetBody("/web/notice.json", kNoticeJson);
  server.SetBody("/web/club-war.json",
                 "{\"now\": \"" + FormatUtcTimestamp(now) + "\", \"nextAt\": \"" +
                     FormatUtcTimestamp(now + 2 * 86400000 + 5 * 3600000) + "\"}");
  // A manifest is really on offer, so the zero requests expected below mean that the launcher did
  // not ask, not that there was nothing to fetch.
  server.SetBody("/patch/manifest.txt", "version 9\r\n");
  miren::testing::TcpListener login;
  WriteSettings(server.BaseUrl(), server.Url("/patch/"), login.port());
  WriteOptionFiles();
  // A blank in the folder, and no trailing separator.
  const std::string folder = output_.path() + "snap shots";

  const miren::testing::ProcessResult run = RunSnapshot(folder);
  // -1: killed after a minute; anything but 0: a sanitizer's report.
  ASSERT_EQ(run.exitCode, 0) << run.output;

  // Never patches, but the feeds had their six seconds.
  EXPECT_EQ(server.RequestCount("/patch/manifest.txt"), 0);
  // A lower bound is enough: the launcher may ask for a feed more than once during the run.
  EXPECT_GE(server.RequestCount("/web/notice.json"), 1);
  EXPECT_GE(server.RequestCount("/web/club-war.json"), 1);

  std::vector<Bitmap> main, options;
  const std::string artifacts = std::string(MIREN_SOURCE_DIR) + "/build/test-artifacts/uishot/";
  std::filesystem::create_directories(artifacts);
  // Decodes the pictures in table order and appends each one, so an index in the table is also the
  // index in the vector. A picture is copied to the artifacts only after it has been decoded.
  auto take = [&](std::span<const Picture> pictures, std::vector<Bitmap>* images) {
    for (const Picture& picture : pictures) {
      SCOPED_TRACE(picture.name);
      const std::string path = folder + "/" + picture.name;
      Bitmap image;
      std::string error;
      // A fatal failure leaves only this lambda, not the test, and the remaining pictures are then
      // not loaded.
      ASSERT_TRUE(platform::DecodeImageFile(path, &image, &error)) << error << "\n" << run.output;
      EXPECT_EQ(image.width(), picture.width);
      EXPECT_EQ(image.height(), picture.height);
      // The artifacts folder outlives the test, so copies from an earlier run have to be
      // overwritten.
      std::filesystem::copy_file(path, artifacts + picture.name,
                                 std::filesystem::copy_options::overwrite_existing);
      images->push_back(std::move(image));
    }
  };
  take(kMainPictures, &main);
  take(kOptionsPictures, &options);
  // These two checks stop the test when a picture is absent; without them the indexing below could
  // run past the end of a vector.
  ASSERT_EQ(main.size(), std::size(kMainPictures));
  ASSERT_EQ(options.size(), std::size(kOptionsPictures));
  EXPECT_EQ(Lines(ReadTestFile(folder + "/options-read.txt")), kExpectedOptionsRead);

  // Each state change shows where it should.
  const Rect mainButton{836, 588, 1072, 664};
  const Rect sidebar{0, 112, 84, 482};
  const Rect clubWarCard{108, 238, 528, 322};
  const Rect updateBar{544, 576, 1084, 676};
  const Rect serverCard{780, 404, 1084, 564};
  const Rect whole{0, 0, 1100, 700};
  // `from` and `to` are indexes into kMainPictures. A pair appears twice when one step must show
  // in two places, as 2 to 3 does in the club war card and in the update bar.
  struct Change {
    int from, to;
    Rect area;
    const char* what;
  };
  const Change changes[] = {
      {0, 1, mainButton, "main button hovered"}, {1, 2, sidebar, "News tab hovered"},
      {2, 3, clubWarCard, "war 37:12 away"},     {2, 3, updateBar, "download under way"},
      {3, 4, updateBar, "slow download"},        {4, 5, updateBar, "speed being measured"},
      {5, 6, updateBar, "maintenance"},          {5, 6, clubWarCard, "no war scheduled"},
      {6, 7, serverCard, "login server down"},   {6, 7, updateBar, "update failed"},
      {7, 8, whole, "Discord panel open"},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    // More than 50 pixels must differ, so a few stray pixels do not pass for a visible change.
    EXPECT_GT(DifferingPixels(main[c.from], main[c.to], c.area), 50);
  }
  // The button and the sidebar change nothing outside their own places.
  EXPECT_EQ(DifferingPixels(main[0], main[1], {0, 0, 1100, 560}), 0);
  // Compares each pair of options pictures once, 10 pairs for 5 pictures, so a page that was saved
  // twice under different names is caught.
  for (std::size_t a = 0; a < options.size(); ++a) {
    for (std::size_t b = a + 1; b < options.size(); ++b) {
      SCOPED_TRACE(std::string(kOptionsPictures[a].name) + " / " + kOptionsPictures[b].name);
      // The whole picture is compared, 486,400 pixels, and more than 500 of them must differ.
      EXPECT_GT(DifferingPixels(options[a], options[b], {0, 0, 760, 640}), 500);
    }
  }
}

TEST_F(SnapshotModeTest, WithoutOptionIniOnlyTheMainWindowIsPictured) {
  // The feeds and the login server share one port on which nothing listens, and the patch address
  // is empty, so the run has no service to reach.
  const int closed = miren::testing::ClosedTcpPort();
  WriteSettings("http://127.0.0.1:" + std::to_string(closed), "", closed);
  const std::string folder = output_.path() + "shots";

  const miren::testing::ProcessResult run = RunSnapshot(folder);
  // -1: killed after a minute; anything but 0: a sanitizer's report.
  ASSERT_EQ(run.exitCode, 0) << run.output;

  // The full set is expected even so: the pictures must not depend on any answer from a server.
  for (const Picture& picture : kMainPictures) {
    EXPECT_TRUE(miren::testing::PathExists(folder + "/" + picture.name)) << picture.name;
  }
  for (const Picture& picture : kOptionsPictures) {
    EXPECT_FALSE(miren::testing::PathExists(folder + "/" + picture.name)) << picture.name;
  }
  // Without option.ini the report of the values read is left out together with the options
  // pictures.
  EXPECT_FALSE(miren::testing::PathExists(folder + "/options-read.txt"));
}

TEST_F(SnapshotModeTest, AFolderThatCannotBeMadeStillEndsTheRun) {
  const int closed = miren::testing::ClosedTcpPort();
  WriteSettings("http://127.0.0.1:" + std::to_string(closed), "", closed);
  WriteOptionFiles();
  // Its parent is a file.
  WriteTestFile(output_.path(), "taken", "a file, not a folder");
  // "taken" is a regular file, so no folder can be created beneath it and every write into the
  // output folder must fail.
  const std::string folder = output_.path() + "taken/shots";

  const miren::testing::ProcessResult run = RunSnapshot(folder);
  // -1: killed after a minute; anything but 0: a sanitizer's report.
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(miren::testing::PathExists(folder));
  // The file in the way must be left as it was, not replaced by a folder.
  EXPECT_EQ(ReadTestFile(output_.Native("taken")), "a file, not a folder");
}

// With a display the window stays off the screen, and a box that would wait
// for a player (a settings line too long for the reader) answers itself.
TEST_F(SnapshotModeTest, OnADisplayNothingWaitsForAPlayer) {
  miren::testing::XDisplay display;
  std::string error;
  // The display has to be up before RunSnapshot, which passes its name on, and it stays alive
  // until the end of the test.
  ASSERT_TRUE(display.Start(/*withWindowManager=*/false, &error)) << error;
  const int closed = miren::testing::ClosedTcpPort();
  WriteSettings("http://127.0.0.1:" + std::to_string(closed), "", closed);
  // The settings are read back so that the long line can be put in front of them and everything
  // else stays the same.
  const std::string settings = ReadTestFile(game_.Native("launcher/launcher.ini"));
  // The added line is 5002 characters long and starts with a semicolon, so it is a comment that is
  // long without setting anything.
  WriteTestFile(game_.path(), "launcher\\launcher.ini",
                "; " + std::string(5000, '-') + "\r\n" + settings);
  WriteOptionFiles();
  const std::string folder = output_.path() + "shots";

  const miren::testing::ProcessResult run = RunSnapshot(folder, display.name());
  // -1: killed after a minute; anything but 0: a sanitizer's report.
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The two tables have different lengths and therefore different array types; as spans they can
  // share one loop.
  for (const auto& pictures :
       {std::span<const Picture>(kMainPictures), std::span<const Picture>(kOptionsPictures)}) {
    for (const Picture& picture : pictures) {
      EXPECT_TRUE(miren::testing::PathExists(folder + "/" + picture.name)) << picture.name;
    }
  }
  // The display's own modes decide the resolution and rate slots here.
  const std::vector<std::string> lines = Lines(ReadTestFile(folder + "/options-read.txt"));
  // The sizes must agree before the loop indexes both lists.
  ASSERT_EQ(lines.size(), kExpectedOptionsRead.size());
  // The last line, which holds the numbered slots, is left out: of the 5 lines the first 4 are
  // compared. Writing i + 1 < size also keeps the unsigned arithmetic from wrapping for an empty
  // list.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i], kExpectedOptionsRead[i]);
}

}  // namespace
}  // namespace miren
