#include "ui/options/option_model.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "gamefiles/text_file_fixtures.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "ui/options/account_files.h"

namespace miren {
namespace {

using miren::testing::PathExists;
using miren::testing::ReadTestFile;
using miren::testing::ScopedTempDir;
using miren::testing::WriteTestFile;
using platform::DisplayMode;

// An option.ini as the game writes it, without the keys a test adds itself.
constexpr const char* kOptionIni =
    "[SCREEN OPTION]\r\n"
    "dwScrWidth=1920\r\n"
    "dwScrHeight=1080\r\n"
    "uScrRefreshHz=144\r\n"
    "bScrWindowed=1\r\n"
    "bScrWndFullSize=1\r\n"
    "[GRAPHIC OPTION]\r\n"
    "dwVideoLevel=2\r\n"
    "nUIScale=0\r\n"
    "[SOUND OPTION]\r\n"
    "nSndSfx=0\r\n"
    "nSndMap=-500\r\n"
    "nSndMusic=-1000\r\n"
    "nSndPKCombo=-2500\r\n";

const std::vector<DisplayMode> kModes = {
    {1920, 1080, 32, 60}, {1920, 1080, 32, 144}, {1920, 1080, 32, 120}, {1920, 1080, 16, 75},
    {1600, 900, 32, 60},  {1280, 720, 32, 60},   {1024, 768, 32, 60},   {2560, 1440, 24, 60},
    {2560, 1440, 32, 0},  {1920, 1080, 32, 60},  {1600, 900, 32, 1},
};

// The value text of the first line "key=..." (blanks around both trimmed).
std::string IniValue(const std::string& text, const std::string& key) {
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = std::string_view(text).substr(begin, end - begin);
    begin = end + 1;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    if (TrimCharacters(line.substr(0, equals), " \t") != key) continue;
    return std::string(TrimCharacters(line.substr(equals + 1), " \t"));
  }
  return "<absent>";
}

class RecordingView : public OptionsView {
 public:
  void Repaint() override { ++repaints; }
  void CloseWithOk() override { ++closes; }
  void ShowMessage(const platform::MessageBoxRequest& request) override {
    boxes.push_back(request);
  }
  int repaints = 0;
  int closes = 0;
  std::vector<platform::MessageBoxRequest> boxes;
};

// A game folder, a Documents folder, a fixed display and a recorder for the
// dialog's boxes (`shown`) and for boxes without an owner (`unowned`).
class OptionModelTest : public ::testing::Test {
 protected:
  OptionModelTest()
      : boxes_([this](const platform::MessageBoxRequest& request) {
          unowned.push_back(request);
          return platform::MessageBoxAnswer::kOk;
        }) {}

  // A model with a dialog shows every box through it, none on its own.
  void TearDown() override { EXPECT_TRUE(unowned.empty()); }

  std::unique_ptr<OptionModel> MakeModel(std::vector<DisplayMode> modes = kModes) {
    display_ = std::make_unique<platform::FixedDisplayModes>(std::move(modes));
    const std::string documents = documentsDir.path().substr(0, documentsDir.path().size() - 1);
    auto model =
        std::make_unique<OptionModel>(game.path(), *display_, [documents](std::string* folder) {
          *folder = documents;
          return true;
        });
    model->SetView(&view);
    return model;
  }

  // Writes option.ini (and perf.ini when given) and loads a model from them.
  std::unique_ptr<OptionModel> Load(const std::string& optionIni = kOptionIni,
                                    const char* perfIni = nullptr,
                                    std::vector<DisplayMode> modes = kModes) {
    WriteTestFile(game.path(), "option.ini", optionIni);
    if (perfIni) WriteTestFile(game.path(), "perf.ini", perfIni);
    auto model = MakeModel(std::move(modes));
    EXPECT_TRUE(model->LoadOptions(false));
    return model;
  }

  std::string OptionIni() const { return ReadTestFile(game.Native("option.ini")); }

  std::string AccountFile(const std::string& name) const {
    return documentsDir.Native("Logs/PlayInfo/" + name);
  }

  void WriteAccountFile(const std::string& name, const std::string& text, int ageSeconds) {
    WriteTestFile(documentsDir.path(), "Logs/PlayInfo/" + name, text);
    std::filesystem::last_write_time(
        AccountFile(name),
        std::filesystem::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
  }

  ScopedTempDir game;
  ScopedTempDir documentsDir;
  RecordingView view;
  std::vector<platform::MessageBoxRequest>& shown = view.boxes;
  std::vector<platform::MessageBoxRequest> unowned;

 private:
  platform::ScopedMessageBoxHandler boxes_;
  std::unique_ptr<platform::FixedDisplayModes> display_;
};

TEST_F(OptionModelTest, MissingOptionIniFailsTheLoadAndTouchesNothing) {
  auto model = MakeModel();
  EXPECT_FALSE(model->LoadOptions(false));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "option.ini not found. Run the game once to create it.");
  EXPECT_EQ(shown[0].caption, "Options");
  EXPECT_EQ(shown[0].icon, platform::MessageBoxIcon::kWarning);

  EXPECT_FALSE(model->LoadOptions(true));
  EXPECT_EQ(shown.size(), 1u);  // quiet: no box
  EXPECT_TRUE(miren::testing::ListTreeFiles(game.path()).empty());
}

TEST_F(OptionModelTest, WithoutADialogBoxesHaveNoOwner) {
  auto model = MakeModel();
  model->SetView(nullptr);
  EXPECT_FALSE(model->LoadOptions(false));
  ASSERT_EQ(unowned.size(), 1u);
  EXPECT_EQ(unowned[0].text, "option.ini not found. Run the game once to create it.");
  EXPECT_EQ(unowned[0].caption, "Options");
  EXPECT_TRUE(shown.empty());
  unowned.clear();
}

TEST_F(OptionModelTest, AbsentKeysTakeTheirDefaults) {
  auto model = Load("[SCREEN OPTION]\r\n", nullptr, {});
  struct Expected {
    int slot;
    std::int32_t value;
  };
  const Expected expected[] = {
      {0, 0},  {1, 0},  {2, 0},    {3, 0},    {4, 2},    {5, 1},    {6, 1},    {7, 1},  {8, 0},
      {9, 0},  {10, 1}, {11, 0},   {12, 1},   {13, 1},   {14, 0},   {15, 0},   {16, 0}, {17, 0},
      {18, 1}, {19, 1}, {20, 0},   {21, 0},   {22, 0},   {23, 1},   {24, 1},   {25, 1}, {26, 1},
      {27, 0}, {28, 0}, {29, 0},   {30, 0},   {31, 0},   {37, 1},   {38, 1},   {39, 0}, {40, 1},
      {41, 1}, {42, 1}, {43, 100}, {44, 100}, {45, 100}, {46, 100}, {47, 100},
  };
  for (const Expected& e : expected) {
    EXPECT_EQ(model->Value(e.slot), e.value) << "slot " << e.slot;
  }
  EXPECT_EQ(model->Resolutions(), (std::vector<Resolution>{{1024, 768}}));
  EXPECT_EQ(model->RefreshRates(), std::vector<std::uint32_t>{60});
  for (int i = 0; i < kOptionSlotCount; ++i) EXPECT_EQ(model->LoadedValue(i), model->Value(i));
}

TEST_F(OptionModelTest, StoredValuesAreNormalisedAndClamped) {
  auto model = Load(
      "[GRAPHIC OPTION]\r\n"
      "dwVideoLevel=9\r\n"
      "dwShadowChar=-3\r\n"
      "dwTextureFilter=12\r\n"
      "bBuff=5\r\n"
      "bShowPing=0\r\n"
      "bCharacterSimple=-1\r\n"
      "bPKComboSound=0\r\n"
      "[SOUND OPTION]\r\n"
      "bSndMuteMusic=2\r\n");
  EXPECT_EQ(model->Value(3), 3);   // clamped to High
  EXPECT_EQ(model->Value(4), 0);   // clamped to Off
  EXPECT_EQ(model->Value(7), 4);   // clamped to Anisotropic 16x
  EXPECT_EQ(model->Value(12), 1);  // any non-zero switch is on
  EXPECT_EQ(model->Value(23), 0);
  EXPECT_EQ(model->Value(21), 1);
  EXPECT_EQ(model->Value(29), 1);
  EXPECT_EQ(model->Value(30), 1);  // the sound is off: the mute switch is on
}

TEST_F(OptionModelTest, KillStreakMuteIsTheInverseOfTheSoundKey) {
  struct Case {
    const char* line;
    std::int32_t slot;
  };
  for (const Case& c : {Case{"bPKComboSound=0", 1}, Case{"bPKComboSound=1", 0},
                        Case{"bPKComboSound=7", 0}, Case{"", 0}}) {
    SCOPED_TRACE(c.line);
    auto model = Load(std::string("[GRAPHIC OPTION]\r\n") + c.line + "\r\n");
    EXPECT_EQ(model->Value(30), c.slot);
    model->SetOptionValue(30, 1 - c.slot);
    ASSERT_TRUE(model->SaveOptions());
    EXPECT_EQ(IniValue(OptionIni(), "bPKComboSound"), c.slot == 1 ? "1" : "0");
  }
}

TEST_F(OptionModelTest, ModeFollowsTheTwoWindowKeys) {
  struct Case {
    const char* keys;
    std::int32_t mode;
  };
  const Case cases[] = {
      {"bScrWindowed=1\r\nbScrWndFullSize=0\r\n", 0},
      {"bScrWindowed=1\r\nbScrWndFullSize=1\r\n", 1},
      {"bScrWindowed=0\r\nbScrWndFullSize=1\r\n", 2},
      {"bScrWindowed=3\r\nbScrWndFullSize=9\r\n", 1},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(Load(std::string("[SCREEN OPTION]\r\n") + c.keys)->Value(0), c.mode);
  }
  // A chosen mode writes both keys.
  struct Written {
    std::int32_t mode;
    const char* windowed;
    const char* fullSize;
  };
  for (const Written& w : {Written{0, "1", "0"}, Written{1, "1", "1"}, Written{2, "0", "0"}}) {
    SCOPED_TRACE(w.mode);
    auto model = Load(std::string("[SCREEN OPTION]\r\nbScrWindowed=3\r\nbScrWndFullSize=9\r\n"));
    model->SetOptionValue(0, w.mode == 1 ? 0 : 1);
    model->SetOptionValue(0, w.mode);
    ASSERT_TRUE(model->SaveOptions());
    const bool untouched = w.mode == 1;  // Borderless was stored: nothing to write
    EXPECT_EQ(IniValue(OptionIni(), "bScrWindowed"), untouched ? "3" : w.windowed);
    EXPECT_EQ(IniValue(OptionIni(), "bScrWndFullSize"), untouched ? "9" : w.fullSize);
  }
}

TEST_F(OptionModelTest, ResolutionListHoldsLargeTrueColourModesAndTheStoredSize) {
  auto model = Load();
  EXPECT_EQ(
      model->Resolutions(),
      (std::vector<Resolution>{{1024, 768}, {1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}}));
  EXPECT_EQ(model->Value(1), 3);
  EXPECT_EQ(model->RefreshRates(), (std::vector<std::uint32_t>{60, 120, 144}));
  EXPECT_EQ(model->Value(2), 2);
  EXPECT_EQ(model->ChosenRefreshHz(), 144u);
}

TEST_F(OptionModelTest, AStoredSizeIsOfferedAndKeptAsStored) {
  for (const char* size :
       {"dwScrWidth=800\r\ndwScrHeight=600\r\n", "dwScrWidth=1280\r\ndwScrHeight=720\r\n"}) {
    SCOPED_TRACE(size);
    const std::string file = std::string("[SCREEN OPTION]\r\n") + size;
    auto model = Load(file);
    const Resolution shown = model->Resolutions()[model->Value(1)];
    EXPECT_EQ(std::to_string(shown.width), IniValue(file, "dwScrWidth"));
    EXPECT_EQ(std::to_string(shown.height), IniValue(file, "dwScrHeight"));
    ASSERT_TRUE(model->SaveOptions());
    EXPECT_EQ(OptionIni(), file);
  }
  // A size of nothing is offered as the least the game runs at.
  auto model = Load("[SCREEN OPTION]\r\ndwScrWidth=0\r\ndwScrHeight=0\r\n");
  EXPECT_EQ(model->Resolutions()[model->Value(1)], (Resolution{1024, 768}));
  EXPECT_EQ(model->Resolutions().size(), 5u);  // 1024 x 768 once, not twice
}

TEST_F(OptionModelTest, AStoredSizeTheDisplayLacksIsStillOffered) {
  auto model =
      Load("[SCREEN OPTION]\r\ndwScrWidth=1366\r\ndwScrHeight=768\r\nuScrRefreshHz=75\r\n");
  EXPECT_EQ(model->Resolutions()[model->Value(1)], (Resolution{1366, 768}));
  // No mode of that size: the chosen rate is the only one.
  EXPECT_EQ(model->RefreshRates(), std::vector<std::uint32_t>{75});
  EXPECT_EQ(model->Value(2), 0);
}

TEST_F(OptionModelTest, AStoredRateTheDisplayLacksIsOfferedWithTheStoredSizeOnly) {
  auto model =
      Load("[SCREEN OPTION]\r\ndwScrWidth=1920\r\ndwScrHeight=1080\r\nuScrRefreshHz=75\r\n");
  EXPECT_EQ(model->RefreshRates(), (std::vector<std::uint32_t>{60, 75, 120, 144}));
  EXPECT_EQ(model->Value(2), 1);
  ASSERT_TRUE(model->SaveOptions());
  EXPECT_EQ(IniValue(OptionIni(), "uScrRefreshHz"), "75");
  // Another size has only its own rates; 75 is not there, so the highest.
  model->SetOptionValue(1, 2);
  EXPECT_EQ(model->RefreshRates(), std::vector<std::uint32_t>{60});
  model->SetOptionValue(1, 3);
  EXPECT_EQ(model->RefreshRates(), (std::vector<std::uint32_t>{60, 75, 120, 144}));
  model->SetOptionValue(1, 0);               // 1024 x 768: 60 Hz
  EXPECT_EQ(model->ChosenRefreshHz(), 75u);  // only a choice changes it
  ASSERT_TRUE(model->SaveOptions());
  EXPECT_EQ(IniValue(OptionIni(), "dwScrWidth"), "1024");
  EXPECT_EQ(IniValue(OptionIni(), "uScrRefreshHz"), "60");
}

TEST_F(OptionModelTest, ADisplaylessMachineOffersOnlyTheStoredValues) {
  auto model = Load("[SCREEN OPTION]\r\ndwScrWidth=1920\r\ndwScrHeight=1080\r\nuScrRefreshHz=0\r\n",
                    nullptr, {});
  EXPECT_EQ(model->Resolutions(), (std::vector<Resolution>{{1920, 1080}}));
  EXPECT_EQ(model->RefreshRates(), std::vector<std::uint32_t>{60});
  EXPECT_EQ(model->Value(2), 0);
}

TEST_F(OptionModelTest, EveryChoiceItemKnowsItsNumberOfChoices) {
  auto model = Load();
  // Mode, Resolution, Refresh rate, Basic set, Shadow, Detail, Distance,
  // Texture filter, Their effects, Players shown, Render, UI size.
  const int expected[] = {3, 5, 3, 4, 5, 3, 3, 5, 3, 4, 2, 6};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(model->ChoiceCount(i), expected[i]) << "slot " << i;
  for (int i : {-1, 12, 30, 47, 48}) EXPECT_EQ(model->ChoiceCount(i), 0) << "slot " << i;
  model->SetOptionValue(1, 2);  // 1600 x 900 has one rate
  EXPECT_EQ(model->ChoiceCount(2), 1);
}

TEST_F(OptionModelTest, ChangingResolutionRebuildsTheRefreshList) {
  auto model = Load();
  model->SetOptionValue(1, 2);  // 1600 x 900: 60 Hz (the 1 Hz mode is no rate)
  EXPECT_EQ(model->RefreshRates(), std::vector<std::uint32_t>{60});
  EXPECT_EQ(model->Value(2), 0);  // 144 is not there: the highest
  model->SetOptionValue(1, 3);
  EXPECT_EQ(model->Value(2), 2);  // the chosen 144 again
  model->SetOptionValue(2, 1);
  EXPECT_EQ(model->ChosenRefreshHz(), 120u);
  model->SetOptionValue(2, 7);  // not a list entry: the chosen rate stays
  EXPECT_EQ(model->ChosenRefreshHz(), 120u);
  model->SetOptionValue(2, 1);
  model->SetOptionValue(1, 4);  // 2560 x 1440 has no known rate at 32 bits
  EXPECT_EQ(model->RefreshRates(), std::vector<std::uint32_t>{120});
  ASSERT_TRUE(model->SaveOptions());
  EXPECT_EQ(IniValue(OptionIni(), "dwScrWidth"), "2560");
  EXPECT_EQ(IniValue(OptionIni(), "uScrRefreshHz"), "120");
  EXPECT_GE(view.repaints, 6);
}

TEST_F(OptionModelTest, BasicSetPresetsAndCustom) {
  auto model = Load();
  model->SetOptionValue(3, 3);
  EXPECT_EQ(model->Value(3), 3);
  EXPECT_EQ(model->Value(4), 4);
  EXPECT_EQ(model->Value(7), 2);
  for (int i = 12; i <= 20; ++i) EXPECT_EQ(model->Value(i), 1) << i;

  model->SetOptionValue(21, 1);  // Character set is no quality setting
  EXPECT_EQ(model->Value(3), 3);
  model->SetOptionValue(16, 0);  // Glow off
  EXPECT_EQ(model->Value(3), 0);
  EXPECT_EQ(model->Value(16), 0);

  model->SetOptionValue(3, 1);
  model->SetOptionValue(5, 2);
  EXPECT_EQ(model->Value(3), 0);
  ASSERT_TRUE(model->SaveOptions());
  EXPECT_EQ(IniValue(OptionIni(), "dwVideoLevel"), "0");
  EXPECT_EQ(IniValue(OptionIni(), "dwSkinDetail"), "2");
  EXPECT_EQ(IniValue(OptionIni(), "dwShadowChar"), "1");
}

TEST_F(OptionModelTest, VolumesWriteBackTheirRawValueUnlessMoved) {
  struct Case {
    std::int32_t position;  // -1: untouched
    const char* written;
  };
  const Case cases[] = {{-1, "-1000"}, {0, "-10000"}, {100, "0"}, {1, "-1980"}, {50, "-1000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    auto model = Load();
    EXPECT_EQ(model->Value(45), 50);
    EXPECT_EQ(model->StoredVolumes(), (std::array<std::int32_t, 4>{0, -500, -1000, -2500}));
    if (c.position >= 0) model->SetOptionValue(45, c.position);
    ASSERT_TRUE(model->SaveOptions());
    EXPECT_EQ(IniValue(OptionIni(), "nSndMusic"), c.written);
    EXPECT_EQ(IniValue(OptionIni(), "nSndMap"), "-500");  // untouched neighbours too
    EXPECT_EQ(IniValue(OptionIni(), "nSndPKCombo"), "-2500");
  }
}

TEST_F(OptionModelTest, AnUnknownUiScaleShowsAutoAndStaysUntilChanged) {
  auto model = Load("[GRAPHIC OPTION]\r\nnUIScale=110\r\n");
  EXPECT_EQ(model->Value(11), 0);
  EXPECT_EQ(model->StoredUiScale(), 110);
  ASSERT_TRUE(model->SaveOptions());
  EXPECT_EQ(IniValue(OptionIni(), "nUIScale"), "110");

  auto changed = Load("[GRAPHIC OPTION]\r\nnUIScale=110\r\n");
  changed->SetOptionValue(11, 2);
  ASSERT_TRUE(changed->SaveOptions());
  EXPECT_EQ(IniValue(OptionIni(), "nUIScale"), "125");
}

TEST_F(OptionModelTest, MaxFpsPositionsAndTheirLimits) {
  auto model = Load(kOptionIni, "[PERF]\r\nMaxFps=144\r\n");
  EXPECT_EQ(model->Value(47), 15);
  EXPECT_EQ(model->EffectiveMaxFps(), 144u);
  model->SetOptionValue(47, 96);
  EXPECT_EQ(model->EffectiveMaxFps(), 590u);
  model->SetOptionValue(47, 97);
  EXPECT_EQ(model->EffectiveMaxFps(), 0u);
  model->SetOptionValue(47, 15);  // back at the loaded position: the stored value
  EXPECT_EQ(model->EffectiveMaxFps(), 144u);

  struct Case {
    std::int32_t position;
    const char* written;
  };
  for (const Case& c : {Case{96, "590"}, Case{97, "0"}, Case{100, "0"}, Case{0, "60"}}) {
    SCOPED_TRACE(c.position);
    auto saving = Load(kOptionIni, "[PERF]\r\nMaxFps=144\r\n");
    saving->SetOptionValue(47, c.position);
    ASSERT_TRUE(saving->SaveOptions());
    EXPECT_EQ(IniValue(ReadTestFile(game.Native("perf.ini")), "MaxFps"), c.written);
  }
}

TEST_F(OptionModelTest, NoFrameLimitShowsUnlimited) {
  auto model = Load(kOptionIni, "[PERF]\r\nMaxFps=0\r\n");
  EXPECT_EQ(model->Value(47), 100);
  EXPECT_EQ(model->EffectiveMaxFps(), 0u);
  auto high = Load(kOptionIni, "[PERF]\r\nMaxFps=5000\r\n");
  EXPECT_EQ(high->StoredPerf().maxFps, 1000u);
  EXPECT_EQ(high->EffectiveMaxFps(), 600u);
}

TEST_F(OptionModelTest, PerformanceChoicesAndWhatTheyWrite) {
  auto model = Load(kOptionIni,
                    "; tuned by hand\r\n[PERF]\r\nMaxFps=144\r\nFullDetailPlayers=10\r\n"
                    "MaxPlayersDrawn=50\r\nHardwareVP=1\r\n");
  EXPECT_EQ(model->Value(8), 2);
  EXPECT_EQ(model->Value(9), 2);
  EXPECT_EQ(model->Value(10), 0);
  const std::string before = ReadTestFile(game.Native("perf.ini"));
  ASSERT_TRUE(model->SaveOptions());
  EXPECT_EQ(ReadTestFile(game.Native("perf.ini")), before);  // nothing changed, nothing written

  auto changing = Load(kOptionIni, before.c_str());
  changing->SetOptionValue(8, 1);
  changing->SetOptionValue(9, 3);
  changing->SetOptionValue(10, 1);
  ASSERT_TRUE(changing->SaveOptions());
  EXPECT_EQ(ReadTestFile(game.Native("perf.ini")),
            "; tuned by hand\r\n[PERF]\r\nMaxFps=144\r\nFullDetailPlayers=20\r\n"
            "MaxPlayersDrawn=30\r\nHardwareVP=0\r\n");
}

TEST_F(OptionModelTest, AMissingPerfIniReadsZerosAndGetsOnlyTheChangedKeys) {
  auto model = Load();
  EXPECT_EQ(model->Value(47), 100);
  EXPECT_EQ(model->Value(8), 0);
  EXPECT_EQ(model->Value(9), 0);
  EXPECT_EQ(model->Value(10), 1);
  ASSERT_TRUE(model->SaveOptions());
  EXPECT_FALSE(PathExists(game.Native("perf.ini")));

  auto changing = Load();
  changing->SetOptionValue(9, 1);
  ASSERT_TRUE(changing->SaveOptions());
  EXPECT_EQ(ReadTestFile(game.Native("perf.ini")), "[PERF]\r\nMaxPlayersDrawn=100\r\n");
}

TEST_F(OptionModelTest, AnUnwritablePerfIniDoesNotStopTheSave) {
  WriteAccountFile("a.gameopt", "h\r\nbDIS_TRADE\t0\r\n", 10);
  auto model = Load(kOptionIni, "[PERF]\r\nMaxPlayersDrawn=0\r\n");
  std::filesystem::permissions(game.Native("perf.ini"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  model->SetOptionValue(9, 2);
  model->SetOptionValue(32, 1);
  ASSERT_TRUE(model->SaveOptions());
  EXPECT_TRUE(shown.empty());  // no box: the game keeps its old limits
  EXPECT_EQ(view.closes, 1);
  EXPECT_EQ(ReadTestFile(game.Native("perf.ini")), "[PERF]\r\nMaxPlayersDrawn=0\r\n");
  EXPECT_EQ(ReadTestFile(AccountFile("a.gameopt")), "h\r\nbDIS_TRADE\t1\r\n");
}

TEST_F(OptionModelTest, SaveKeepsEveryOtherLineAndClosesTheDialog) {
  const std::string original =
      std::string("; written by the game\r\n") + kOptionIni + "[OTHER]\r\nkeep = me\r\n";
  auto model = Load(original);
  model->SetOptionValue(24, 0);  // the minimap off
  ASSERT_TRUE(model->SaveOptions());
  EXPECT_EQ(view.closes, 1);
  EXPECT_TRUE(shown.empty());
  const std::string saved = OptionIni();
  EXPECT_EQ(saved.rfind("; written by the game\r\n", 0), 0u);
  EXPECT_NE(saved.find("[OTHER]\r\nkeep = me"), std::string::npos);
  EXPECT_EQ(IniValue(saved, "bShowRadar"), "0");
  // Keys nobody changed stay as they were, or absent.
  EXPECT_EQ(IniValue(saved, "bSndMuteSfx"), "<absent>");
  EXPECT_EQ(IniValue(saved, "dwVideoLevel"), "2");
  EXPECT_EQ(IniValue(saved, "nSndMap"), "-500");
}

// A Save that changes nothing writes nothing: not the resolution (a stored
// 1280 x 720 in Borderless, where the field is greyed), not a key that was
// absent, not perf.ini, not a line spelled unlike ours.
TEST_F(OptionModelTest, ASaveWithoutChangesKeepsEveryFileByteForByte) {
  const std::string option =
      "[SCREEN OPTION]\r\ndwScrWidth = 1280\r\ndwScrHeight=  720\r\nuScrRefreshHz=75\r\n"
      "bScrWindowed=1\r\nbScrWndFullSize=1\r\n[GRAPHIC OPTION]\r\nbGlow=7\r\n"
      "[SOUND OPTION]\r\nnSndMap=-501\r\n";
  const std::string perf = "[PERF]\r\nMaxFps='144'\r\nHardwareVP=0x1\r\n";
  WriteTestFile(game.path(), "perf.ini", perf);
  auto model = Load(option);
  EXPECT_EQ(model->Resolutions()[model->Value(1)], (Resolution{1280, 720}));
  model->SetOptionValue(14, 1);  // changed and changed back
  model->SetOptionValue(14, 0);
  ASSERT_TRUE(model->SaveOptions());
  EXPECT_EQ(view.closes, 1);
  EXPECT_EQ(OptionIni(), option);
  EXPECT_EQ(ReadTestFile(game.Native("perf.ini")), perf);
}

TEST_F(OptionModelTest, SaveAddsMissingKeysInTheGamesOrder) {
  auto model = Load("[SCREEN OPTION]\r\n[GRAPHIC OPTION]\r\n[SOUND OPTION]\r\n", nullptr, {});
  model->SetOptionValue(0, 2);   // Fullscreen
  model->SetOptionValue(13, 0);  // no ground shadow
  model->SetOptionValue(23, 0);  // no ping
  model->SetOptionValue(30, 1);  // kill streak muted
  model->SetOptionValue(27, 1);  // effects muted
  model->SetOptionValue(45, 50);
  ASSERT_TRUE(model->SaveOptions());
  EXPECT_EQ(OptionIni(),
            "[SCREEN OPTION]\r\n"
            "bScrWindowed = 0\r\nbScrWndFullSize = 0\r\n"
            "[GRAPHIC OPTION]\r\n"
            "bShadowLand = 0\r\nbShowPing = 0\r\nbPKComboSound = 0\r\n"
            "[SOUND OPTION]\r\n"
            "bSndMuteSfx = 1\r\nnSndMusic = -1000");
}

TEST_F(OptionModelTest, EachKeyFillsItsOwnSlot) {
  struct Case {
    const char* section;
    const char* key;
    int stored;
    int slot;
    std::int32_t value;
  };
  const Case cases[] = {
      {"GRAPHIC OPTION", "dwVideoLevel", 1, 3, 1},
      {"GRAPHIC OPTION", "dwShadowChar", 3, 4, 3},
      {"GRAPHIC OPTION", "dwSkinDetail", 2, 5, 2},
      {"GRAPHIC OPTION", "dwFogRange", 0, 6, 0},
      {"GRAPHIC OPTION", "dwTextureFilter", 3, 7, 3},
      {"GRAPHIC OPTION", "nUIScale", 175, 11, 4},
      {"GRAPHIC OPTION", "bBuff", 0, 12, 0},
      {"GRAPHIC OPTION", "bShadowLand", 0, 13, 0},
      {"GRAPHIC OPTION", "bRealReflect", 1, 14, 1},
      {"GRAPHIC OPTION", "bRefract", 1, 15, 1},
      {"GRAPHIC OPTION", "bGlow", 1, 16, 1},
      {"GRAPHIC OPTION", "bPost", 1, 17, 1},
      {"GRAPHIC OPTION", "bClickEffect", 0, 18, 0},
      {"GRAPHIC OPTION", "bTargetEffect", 0, 19, 0},
      {"GRAPHIC OPTION", "bMineEffect", 1, 20, 1},
      {"GRAPHIC OPTION", "bCharacterSimple", 1, 21, 1},
      {"GRAPHIC OPTION", "bHideSkillEffect", 1, 22, 1},
      {"GRAPHIC OPTION", "bShowPing", 0, 23, 0},
      {"GRAPHIC OPTION", "bShowRadar", 0, 24, 0},
      {"GRAPHIC OPTION", "bShowMegaphone", 0, 25, 0},
      {"GRAPHIC OPTION", "bShowPKCombo", 0, 26, 0},
      {"SOUND OPTION", "bSndMuteSfx", 1, 27, 1},
      {"SOUND OPTION", "bSndMuteMap", 1, 28, 1},
      {"SOUND OPTION", "bSndMuteMusic", 1, 29, 1},
      {"GRAPHIC OPTION", "bPKComboSound", 0, 30, 1},
      {"SOUND OPTION", "nSndSfx", -1980, 43, 1},
      {"SOUND OPTION", "nSndMap", -1960, 44, 2},
      {"SOUND OPTION", "nSndMusic", -1940, 45, 3},
      {"SOUND OPTION", "nSndPKCombo", -1920, 46, 4},
  };
  // The key in the wrong section is not seen: the slot keeps its default.
  const auto other = [](const char* section) {
    return std::string(section) == "SOUND OPTION" ? "GRAPHIC OPTION" : "SOUND OPTION";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string line = std::string(c.key) + "=" + std::to_string(c.stored) + "\r\n";
    auto model = Load(std::string("[") + c.section + "]\r\n" + line);
    const auto defaults = Load("[SCREEN OPTION]\r\n");
    for (int i = 0; i < kOptionSlotCount; ++i) {
      EXPECT_EQ(model->Value(i), i == c.slot ? c.value : defaults->Value(i)) << "slot " << i;
    }
    auto misplaced = Load(std::string("[") + other(c.section) + "]\r\n" + line);
    EXPECT_EQ(misplaced->Value(c.slot), defaults->Value(c.slot));
  }
}

TEST_F(OptionModelTest, AnEncryptedOptionIniStaysEncrypted) {
  auto model = Load(miren::testing::MakeEncryptedTextFile(2, kOptionIni));
  EXPECT_EQ(model->Value(3), 2);
  EXPECT_EQ(model->Value(45), 50);
  model->SetOptionValue(45, 100);
  ASSERT_TRUE(model->SaveOptions());
  EXPECT_EQ(OptionIni().substr(0, 4), std::string("\x05\0\0\0", 4));
  EXPECT_EQ(OptionIni().find("nSndMusic"), std::string::npos);

  auto reloaded = MakeModel();
  ASSERT_TRUE(reloaded->LoadOptions(true));
  EXPECT_EQ(reloaded->Value(45), 100);
  EXPECT_EQ(reloaded->StoredVolumes()[2], 0);
  EXPECT_EQ(reloaded->Value(3), 2);
}

TEST_F(OptionModelTest, AnUnwritableOptionIniKeepsTheDialogOpenAndWritesNothingElse) {
  WriteAccountFile("a.gameopt", "h\r\nbDIS_TRADE\t0\r\n", 10);
  auto withAccount = Load();
  withAccount->SetOptionValue(32, 1);
  withAccount->SetOptionValue(9, 1);
  withAccount->SetOptionValue(24, 0);
  // Something that is not a file now stands where option.ini was.
  std::filesystem::remove(game.Native("option.ini"));
  std::filesystem::create_directory(game.Native("option.ini"));
  EXPECT_FALSE(withAccount->SaveOptions());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Cannot write option.ini.");
  EXPECT_EQ(shown[0].caption, "Options");
  EXPECT_EQ(shown[0].icon, platform::MessageBoxIcon::kError);
  EXPECT_EQ(view.closes, 0);
  EXPECT_FALSE(PathExists(game.Native("perf.ini")));
  EXPECT_EQ(ReadTestFile(AccountFile("a.gameopt")), "h\r\nbDIS_TRADE\t0\r\n");
  EXPECT_EQ(withAccount->Value(32), 1);  // the user's changes stay
}

TEST_F(OptionModelTest, NewestAccountFileIsShownAndEveryFileIsRewritten) {
  WriteAccountFile("old.gameopt", "old\r\nbDIS_TRADE\t1\r\nbSHOW_TIP\t0\r\n", 100);
  WriteAccountFile("new.gameopt",
                   "bDIS_CONFT\t1\r\nbDIS_TRADE\t0\r\nbSHOW_TIP\t0\r\nbNAME_DISPLAY\t7\r\n", 10);
  WriteAccountFile("nokey.gameopt", "other\r\nbSHOW_TIP\t0\r\n", 200);
  auto model = Load();
  EXPECT_TRUE(model->AccountSettingsAvailable());
  EXPECT_EQ(model->AccountFiles().size(), 3u);
  EXPECT_EQ(model->Value(32), 0);  // the newer file's value
  EXPECT_EQ(model->Value(42), 0);
  EXPECT_EQ(model->Value(40), 1);
  EXPECT_EQ(model->Value(31), 0);  // first line: not seen, default kept
  EXPECT_EQ(model->Value(38), 1);  // absent: default

  model->SetOptionValue(32, 1);
  ASSERT_TRUE(model->SaveOptions());
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(ReadTestFile(AccountFile("new.gameopt")),
            "bDIS_CONFT\t1\r\nbDIS_TRADE\t1\r\nbSHOW_TIP\t0\r\nbNAME_DISPLAY\t7\r\n");
  // Already 1 there: the text is unchanged.
  EXPECT_EQ(ReadTestFile(AccountFile("old.gameopt")), "old\r\nbDIS_TRADE\t1\r\nbSHOW_TIP\t0\r\n");
  EXPECT_EQ(ReadTestFile(AccountFile("nokey.gameopt")), "other\r\nbSHOW_TIP\t0\r\n");

  auto again = Load();
  again->SetOptionValue(32, 0);
  ASSERT_TRUE(again->SaveOptions());
  EXPECT_EQ(ReadTestFile(AccountFile("old.gameopt")), "old\r\nbDIS_TRADE\t0\r\nbSHOW_TIP\t0\r\n");
  EXPECT_EQ(ReadTestFile(AccountFile("nokey.gameopt")), "other\r\nbSHOW_TIP\t0\r\n");
}

TEST_F(OptionModelTest, EachAccountKeyFillsItsOwnSlot) {
  struct Case {
    const char* key;
    int slot;
    std::int32_t fallback;  // when the file lacks the key
  };
  const Case cases[] = {
      {"bDIS_CONFT", 31, 0},    {"bDIS_TRADE", 32, 0},     {"bDIS_PARTY", 33, 0},
      {"bDIS_FRIEND", 34, 0},   {"bDIS_RIDE", 35, 0},      {"bNON_Rebirth", 36, 0},
      {"bPrivateStats", 37, 1}, {"bFORCED_ATTACK", 38, 1}, {"bMOVABLE_ON_CHAT", 39, 0},
      {"bNAME_DISPLAY", 40, 1}, {"bSHOW_SIMPLEHP", 41, 1}, {"bSHOW_TIP", 42, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::int32_t flipped = 1 - c.fallback;
    WriteAccountFile("a.gameopt",
                     "h\r\n" + std::string(c.key) + "\t" + std::to_string(flipped) + "\r\n", 10);
    auto model = Load();
    ASSERT_TRUE(model->AccountSettingsAvailable());
    for (const Case& other : cases) {
      EXPECT_EQ(model->Value(other.slot), other.slot == c.slot ? flipped : other.fallback)
          << "slot " << other.slot;
    }
    model->SetOptionValue(c.slot, c.fallback);
    ASSERT_TRUE(model->SaveOptions());
    EXPECT_EQ(ReadTestFile(AccountFile("a.gameopt")),
              "h\r\n" + std::string(c.key) + "\t" + std::to_string(c.fallback) + "\r\n");
  }
}

TEST_F(OptionModelTest, WithoutAccountFilesTheDefaultsStayAndNothingIsWritten) {
  auto model = Load();
  EXPECT_FALSE(model->AccountSettingsAvailable());
  EXPECT_TRUE(model->AccountFiles().empty());
  EXPECT_EQ(model->Value(37), 1);
  ASSERT_TRUE(model->SaveOptions());
  EXPECT_TRUE(shown.empty());
  EXPECT_FALSE(PathExists(documentsDir.Native("Logs")));
}

TEST_F(OptionModelTest, AnOversizedAccountFileIsNeverCutAndCountsAsNotSaved) {
  std::string big = "h\r\nbDIS_TRADE\t0\r\n";
  big.append(kAccountFileReadLimit, 'x');
  WriteAccountFile("big.gameopt", big, 100);
  WriteAccountFile("small.gameopt", "h\r\nbDIS_TRADE\t0\r\n", 10);
  auto model = Load();
  model->SetOptionValue(32, 1);
  ASSERT_TRUE(model->SaveOptions());
  EXPECT_EQ(ReadTestFile(AccountFile("big.gameopt")), big);
  EXPECT_EQ(ReadTestFile(AccountFile("small.gameopt")), "h\r\nbDIS_TRADE\t1\r\n");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text,
            "Some account settings (Game Play, names, HP gauge, tips) could not be saved. Close "
            "the game and try again.");
  EXPECT_EQ(shown[0].caption, "Options");
  EXPECT_EQ(view.closes, 1);  // the dialog still closes
  EXPECT_EQ(IniValue(OptionIni(), "dwVideoLevel"), "2");
}

TEST_F(OptionModelTest, AnAccountFileGoneBeforeTheSaveIsReported) {
  WriteAccountFile("a.gameopt", "h\r\nbSHOW_TIP\t1\r\n", 10);
  auto model = Load();
  std::filesystem::remove(AccountFile("a.gameopt"));
  model->SetOptionValue(42, 0);
  ASSERT_TRUE(model->SaveOptions());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].icon, platform::MessageBoxIcon::kWarning);
  EXPECT_FALSE(PathExists(AccountFile("a.gameopt")));  // never created again
}

TEST_F(OptionModelTest, ANewestAccountFileThatCannotBeOpenedLeavesTheDefaults) {
  WriteAccountFile("old.gameopt", "h\r\nbDIS_TRADE\t1\r\n", 100);
  // A link whose file is gone: listed, newest, but it cannot be read.
  miren::testing::MakeSymlink(documentsDir.Native("gone.gameopt"), AccountFile("new.gameopt"));
  auto model = Load();
  EXPECT_EQ(model->AccountFiles().size(), 2u);
  EXPECT_FALSE(model->AccountSettingsAvailable());
  EXPECT_EQ(model->Value(32), 0);
  ASSERT_TRUE(model->SaveOptions());
  EXPECT_TRUE(shown.empty());  // nothing changed, nothing to write
  EXPECT_EQ(ReadTestFile(AccountFile("old.gameopt")), "h\r\nbDIS_TRADE\t1\r\n");
}

TEST_F(OptionModelTest, NumbersThatAreNoSlotAreIgnored) {
  auto model = Load();
  const OptionSlots before = model->Values();
  model->SetOptionValue(-1, 5);
  model->SetOptionValue(kOptionSlotCount, 5);
  EXPECT_EQ(model->Values(), before);
  EXPECT_EQ(model->Value(kOptionSlotCount), 0);
  EXPECT_EQ(model->LoadedValue(-1), 0);
}

TEST_F(OptionModelTest, PlayInfoFolderIsUnderDocuments) {
  auto model = MakeModel();
  const std::string documents = documentsDir.path().substr(0, documentsDir.path().size() - 1);
  EXPECT_EQ(model->GetPlayInfoFolder(),
            documents + platform::ToNativeSeparators("\\Logs\\PlayInfo\\"));

  platform::FixedDisplayModes none({});
  OptionModel homeless(game.path(), none, [](std::string*) { return false; });
  EXPECT_EQ(homeless.GetPlayInfoFolder(), "");
  EXPECT_FALSE(homeless.LoadAccountOptions());
}

}  // namespace
}  // namespace miren
