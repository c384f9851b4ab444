// A game folder, a Documents folder and a display with twelve resolutions
// for tests of the options dialog, plus a host that records what the dialog
// asks of its window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/display_modes.h"
#include "platform/message_box.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "ui/options/option_dialog.h"

namespace miren::testing {

// Exclusive fullscreen at 1600 x 900, the tenth of the twelve resolutions;
// the lines have the form the launcher itself writes (CR LF between them).
inline constexpr const char* kDialogOptionIni =
    "[SCREEN OPTION]\r\n"
    "dwScrWidth= 1600\r\n"
    "dwScrHeight= 900\r\n"
    "uScrRefreshHz= 60\r\n"
    "bScrWindowed= 0\r\n"
    "bScrWndFullSize= 0\r\n"
    "[GRAPHIC OPTION]\r\n"
    "dwVideoLevel= 0\r\n"
    "dwShadowChar= 2\r\n"
    "dwSkinDetail= 1\r\n"
    "dwFogRange= 1\r\n"
    "dwTextureFilter= 1\r\n"
    "bBuff= 1\r\n"
    "bShadowLand= 1\r\n"
    "bRealReflect= 0\r\n"
    "bRefract= 0\r\n"
    "bGlow= 0\r\n"
    "bPost= 0\r\n"
    "bClickEffect= 1\r\n"
    "bTargetEffect= 1\r\n"
    "bMineEffect= 0\r\n"
    "bCharacterSimple= 0\r\n"
    "bHideSkillEffect= 0\r\n"
    "bShowPing= 1\r\n"
    "bShowRadar= 1\r\n"
    "bShowMegaphone= 1\r\n"
    "bShowPKCombo= 1\r\n"
    "bPKComboSound= 1\r\n"
    "nUIScale= 0\r\n"
    "[SOUND OPTION]\r\n"
    "bSndMuteSfx= 0\r\n"
    "bSndMuteMap= 0\r\n"
    "bSndMuteMusic= 1\r\n"
    "nSndSfx= 0\r\n"
    "nSndMap= -500\r\n"
    "nSndMusic= -1000\r\n"
    "nSndPKCombo= -2000";

inline constexpr const char* kDialogPerfIni = "[PERF]\r\nMaxFps=144\r\nHardwareVP=1\r\n";

// Lines the game writes; a file starts with a line that holds no key.
inline constexpr const char* kDialogAccountFile =
    "[PlayInfo]\r\n"
    "bDIS_CONFT\t0\r\n"
    "bDIS_TRADE\t1\r\n"
    "bDIS_PARTY\t0\r\n"
    "bDIS_FRIEND\t0\r\n"
    "bDIS_RIDE\t0\r\n"
    "bNON_Rebirth\t0\r\n"
    "bPrivateStats\t1\r\n"
    "bFORCED_ATTACK\t1\r\n"
    "bMOVABLE_ON_CHAT\t0\r\n"
    "bNAME_DISPLAY\t1\r\n"
    "bSHOW_SIMPLEHP\t0\r\n"
    "bSHOW_TIP\t1\r\n";

inline std::vector<platform::DisplayMode> TwelveResolutions() {
  const std::pair<std::uint32_t, std::uint32_t> sizes[] = {
      {1024, 768},  {1152, 864}, {1280, 768}, {1440, 900}, {1280, 800},  {1280, 960},
      {1280, 1024}, {1360, 768}, {1366, 768}, {1600, 900}, {1680, 1050}, {1920, 1080}};
  std::vector<platform::DisplayMode> modes;
  for (const auto& [w, h] : sizes) modes.push_back({w, h, 32, 60});
  modes.push_back({1600, 900, 32, 144});
  modes.push_back({1920, 1080, 32, 144});
  return modes;
}

class RecordingHost : public OptionDialogHost {
 public:
  void Invalidate() override { ++invalidations; }
  void CaptureMouse() override { captured = true; }
  void ReleaseMouse() override { captured = false; }
  void TrackMouseLeave() override { ++leaveRequests; }
  void EndDialog(DialogResult result) override { results.push_back(result); }
  void ShowMessage(const platform::MessageBoxRequest& request) override {
    boxes.push_back(request);
  }

  int invalidations = 0;
  bool captured = false;
  int leaveRequests = 0;
  std::vector<DialogResult> results;
  std::vector<platform::MessageBoxRequest> boxes;
};

class OptionDialogFixture {
 public:
  OptionDialogFixture() : display_(TwelveResolutions()) {}

  // Writes the game's files; no account file unless asked.
  void WriteGameFiles(bool withAccountFile) {
    WriteTestFile(game.path(), "option.ini", kDialogOptionIni);
    WriteTestFile(game.path(), "perf.ini", kDialogPerfIni);
    if (withAccountFile) {
      WriteTestFile(documents.path(), "Logs/PlayInfo/hero.gameopt", kDialogAccountFile);
    }
  }

  // A dialog over the folders, initialised through the recording host.
  std::unique_ptr<COptionDlg> OpenDialog(platform::Argb accent = 0xFF8C5AFF) {
    std::string folder = documents.path().substr(0, documents.path().size() - 1);
    auto dialog =
        std::make_unique<COptionDlg>(accent, game.path(), display_, [folder](std::string* out) {
          *out = folder;
          return true;
        });
    dialog->SetHost(&host);
    dialog->OnInitDialog();
    return dialog;
  }

  ScopedTempDir game;
  ScopedTempDir documents;
  RecordingHost host;

 private:
  platform::FixedDisplayModes display_;
};

}  // namespace miren::testing
