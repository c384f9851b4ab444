#include "ui/render/window_rules.h"

#include <gtest/gtest.h>

namespace miren {
namespace {

TEST(FormatVersionTest, PicksTheRangeOfTheNumber) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {-5, "1.0.0"}, {0, "1.0.0"},   {1, "1.0.0"},  {11, "1.0.10"},
      {12, "2.0.0"}, {46, "2.0.34"}, {47, "3.0.0"}, {100, "3.0.53"},
  };
  for (const auto& [number, text] : cases) {
    SCOPED_TRACE(number);
    EXPECT_EQ(FormatVersion(number), text);
  }
}

TEST(WindowRulesTest, ClientVersionTextFallsBackToTheSettings) {
  LauncherWindowState state;
  state.settings.versionText = "0.9 beta";
  EXPECT_EQ(ClientVersionText(state), "0.9 beta");
  state.installedVersion = 11;
  EXPECT_EQ(ClientVersionText(state), "1.0.10");
  EXPECT_EQ(ServerVersionText(state), "");
  state.haveManifest = true;
  state.lastManifest.version = 47;
  EXPECT_EQ(ServerVersionText(state), "3.0.0");
}

TEST(WindowRulesTest, CanLaunchGame) {
  struct Case {
    PatchPhase phase;
    bool game, settingsMaintenance, manifestMaintenance, haveManifest, can;
  };
  using P = PatchPhase;
  const Case cases[] = {
      {P::kNone, true, false, false, false, true},
      {P::kOffline, true, false, false, false, true},
      {P::kReady, true, false, false, true, true},
      {P::kReady, false, false, false, true, false},
      {P::kReady, true, true, false, true, false},
      {P::kReady, true, false, true, true, false},
      {P::kReady, true, false, true, false, true},  // a maintenance flag of no manifest counts not
      {P::kChecking, true, false, false, false, false},
      {P::kUpdateAvailable, true, false, false, true, false},
      {P::kUpdating, true, false, false, true, false},
      {P::kFailed, true, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.phase));
    LauncherWindowState state;
    state.phase = c.phase;
    state.gamePresent = c.game;
    state.settings.maintenance = c.settingsMaintenance;
    state.lastManifest.maintenance = c.manifestMaintenance;
    state.haveManifest = c.haveManifest;
    EXPECT_EQ(CanLaunchGame(state), c.can);
    EXPECT_EQ(IsMaintenance(state),
              c.settingsMaintenance || (c.haveManifest && c.manifestMaintenance));
  }
}

}  // namespace
}  // namespace miren
