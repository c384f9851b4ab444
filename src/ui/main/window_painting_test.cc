// The main window dialog painting through its hooks: settings, theme and
// messages go in as the dialog takes them, pictures come out of its frame.
#include "ui/main/window_painting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "patch/manifest_fetch.h"
#include "patch/patch_run.h"
#include "tests/support/fake_window.h"
#include "tests/support/files.h"
#include "ui/render/pixel_checks.h"
#include "ui/render/toolkit.h"
#include "ui/render/window_fixtures.h"

namespace miren {
namespace {

using testing::FakeWindow;
using testing::Lerp;
using testing::Near;

// Starts no worker; the test hands the dialog the messages instead.
class QuietServices final : public LauncherServices {
 public:
  std::uint64_t Tick() override { return tick; }
  std::string ExecutablePath() override { return executable; }
  void StartManifestFetch(std::shared_ptr<MessageTarget>, const std::string&, const ManifestTrust&,
                          const PatchServerSettings&) override {}
  void StartPatchRun(std::shared_ptr<MessageTarget>, const std::string&, const std::string&,
                     const PatchManifest&, bool, std::int32_t,
                     const PatchServerSettings&) override {}
  bool CancelPatchRun(std::uint32_t) override { return true; }
  void StartServerProbe(ServerProbeState*, std::shared_ptr<MessageTarget>, const std::string&,
                        int) override {}
  void StartDiscordFetch(DiscordState*, std::shared_ptr<MessageTarget>,
                         const std::string&) override {}
  void StartNoticeFetch(std::shared_ptr<MessageTarget>, const std::string&) override {}
  void StartClubWarFetch(ClubWarState*, std::shared_ptr<MessageTarget>, std::uint64_t) override {}
  void OpenLink(const std::string&) override {}
  void OpenFile(const std::string&) override {}
  platform::ProcessStart StartProcess(const std::vector<std::string>&,
                                      const std::string&) override {
    return {};
  }

  std::uint64_t tick = 5'000'000;
  std::string executable;
};

class WindowPaintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named as on Windows, where "Launcher" would take the name of the
    // "launcher" folder (names there ignore case).
    services_.executable = game_.Native("Launcher.exe");
    testing::WriteTestFile(game_.path(), "Launcher.exe", "launcher");
    testing::WriteTestFile(game_.path(), "GameClient.exe", "#!/bin/sh\n");
    testing::WriteTestFile(game_.path(), "launcher/launcher.ini",
                           "[Patch]\r\nUrl=http://127.0.0.1:9/patch\r\n"
                           "[Notice]\r\nFeedUrl=off\r\n[ClubWar]\r\nFeedUrl=off\r\n");
    testing::WriteThemePack(game_);
    LauncherDlgHooks hooks;
    UseWindowPainting(&hooks);
    dialog_ = std::make_unique<CLauncherDlg>(
        game_.path(), services_, std::move(hooks),
        [this](platform::WindowHandler& handler, const platform::WindowOptions& options,
               std::string*) {
          auto window = std::make_unique<FakeWindow>(handler, options);
          window_ = window.get();
          return window;
        });
    std::string error;
    ASSERT_TRUE(dialog_->Create(&error)) << error;
  }

  void Deliver(Message message) {
    dialog_->OnMessage(std::move(message));
    window_->PaintInvalidated();
  }

  static Message Progress(std::uint64_t done, std::uint64_t total) {
    auto record = std::make_unique<PatchProgress>();
    record->name = "data\\map.pak";
    record->index = 2;
    record->total = 9;
    record->bytesDone = done;
    record->bytesTotal = total;
    Message message;
    message.id = kMsgPatchProgress;
    message.record = std::move(record);
    return message;
  }

  testing::ScopedTempDir game_;
  QuietServices services_;
  std::unique_ptr<CLauncherDlg> dialog_;
  FakeWindow* window_ = nullptr;
};

TEST_F(WindowPaintingTest, TheDialogPaintsItsThemeAndADownload) {
  const LauncherWindowState& state = dialog_->state();
  ASSERT_FALSE(state.composedBackground.empty()) << "built by the dialog through its hook";
  ASSERT_FALSE(state.theme.logo.empty());
  window_->InvalidateAll();
  window_->PaintInvalidated();
  // The background layer is in the frame wherever no panel is drawn.
  EXPECT_EQ(window_->frame().GetPixel(650, 420), state.composedBackground.GetPixel(650, 420));

  auto manifest = std::make_unique<FetchedManifest>();
  manifest->manifest.version = 5;
  Message arrived;
  arrived.id = kMsgManifestFetched;
  arrived.wParam = 1;
  arrived.record = std::move(manifest);
  Deliver(std::move(arrived));
  ASSERT_EQ(state.phase, PatchPhase::kUpdating);

  Deliver(Progress(0, 1000000));
  services_.tick += 2000;
  Deliver(Progress(500000, 1000000));
  EXPECT_DOUBLE_EQ(state.speedMeter.speed, 250000.0) << "fed through the dialog's hook";
  // Half the track is filled with the light-to-accent gradient of the
  // pack logo's accent colour.
  const Argb accent = state.theme.accentColor;
  const Argb light = BlendColor(accent, 255, 255, 255, 0.45f, 0xFF);
  EXPECT_TRUE(
      Near(window_->frame().GetPixel(640, 651), Lerp(light, accent, (640.5 - 561) / 198), 4));
  EXPECT_FALSE(
      Near(window_->frame().GetPixel(700, 651), Lerp(light, accent, (700.5 - 561) / 198), 20))
      << "past the half the track stays empty";
}

}  // namespace
}  // namespace miren
