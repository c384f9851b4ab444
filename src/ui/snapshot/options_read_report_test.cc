#include "ui/snapshot/options_read_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "ui/options/option_dialog_fixture.h"

namespace miren {
namespace {

using miren::testing::OptionDialogFixture;
using miren::testing::WriteTestFile;

std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t end = text.find("\r\n", begin);
    if (end == std::string::npos) {
      lines.push_back(text.substr(begin) + "<no line end>");
      break;
    }
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 2;
  }
  return lines;
}

TEST(OptionsReadReportTest, FiveLinesOfTheRawValuesAndEverySlot) {
  OptionDialogFixture fixture;
  fixture.WriteGameFiles(/*withAccountFile=*/true);
  const auto dialog = fixture.OpenDialog();

  const std::string report = OptionsReadReport(dialog->model());
  EXPECT_EQ(report.find('\n'), report.find("\r\n") + 1) << "lines end in CR LF";
  EXPECT_EQ(CrLfLines(report),
            (std::vector<std::string>{
                "option.ini volumes: sfx 0, map -500, music -1000, kill streak -2000",
                "option.ini nUIScale 0",
                "perf.ini MaxFps 144, FullDetailPlayers 0, MaxPlayersDrawn 0, HardwareVP 1",
                ".gameopt files: 1, read: yes",
                // Fullscreen, the tenth resolution at its first rate, the
                // fixture's switches, the account's values, then volumes
                // 100, 75, 50 and 0 and Max FPS 144 at position 15.
                "0=2 1=9 2=0 3=0 4=2 5=1 6=1 7=1 8=0 9=0 10=0 11=0 12=1 13=1 14=0 15=0 16=0 "
                "17=0 18=1 19=1 20=0 21=0 22=0 23=1 24=1 25=1 26=1 27=0 28=0 29=1 30=0 31=0 "
                "32=1 33=0 34=0 35=0 36=0 37=1 38=1 39=0 40=1 41=0 42=1 43=100 44=75 45=50 "
                "46=0 47=15 ",
            }));
}

TEST(OptionsReadReportTest, ShowsTheFilesAsReadNotAsTheSlotsMapThem) {
  struct Case {
    const char* name;
    const char* optionIni;
    const char* perfIni;  // null: no perf.ini
    bool accountFile;
    std::vector<std::string> firstFourLines;
  };
  const Case cases[] = {
      {"odd values keep their raw form",
       "[GRAPHIC OPTION]\r\nnUIScale=110\r\n[SOUND OPTION]\r\nnSndSfx=-2500\r\nnSndMap=300\r\n"
       "nSndMusic=-1\r\nnSndPKCombo=-1999\r\n",
       "[PERF]\r\nMaxFps=5000\r\nFullDetailPlayers=7\r\nMaxPlayersDrawn=100\r\nHardwareVP=0\r\n",
       true,
       {"option.ini volumes: sfx -2500, map 300, music -1, kill streak -1999",
        "option.ini nUIScale 110",
        "perf.ini MaxFps 1000, FullDetailPlayers 7, MaxPlayersDrawn 100, HardwareVP 0",
        ".gameopt files: 1, read: yes"}},
      {"missing keys, no perf.ini, no account file",
       "[SCREEN OPTION]\r\n",
       nullptr,
       false,
       {"option.ini volumes: sfx 0, map 0, music 0, kill streak 0", "option.ini nUIScale 0",
        "perf.ini MaxFps 0, FullDetailPlayers 0, MaxPlayersDrawn 0, HardwareVP 0",
        ".gameopt files: 0, read: no"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OptionDialogFixture fixture;
    WriteTestFile(fixture.game.path(), "option.ini", c.optionIni);
    if (c.perfIni != nullptr) WriteTestFile(fixture.game.path(), "perf.ini", c.perfIni);
    if (c.accountFile) {
      WriteTestFile(fixture.documents.path(), "Logs/PlayInfo/hero.gameopt",
                    miren::testing::kDialogAccountFile);
    }
    const auto dialog = fixture.OpenDialog();
    std::vector<std::string> lines = CrLfLines(OptionsReadReport(dialog->model()));
    ASSERT_EQ(lines.size(), 5u);
    lines.pop_back();
    EXPECT_EQ(lines, c.firstFourLines);
  }
}

}  // namespace
}  // namespace miren
