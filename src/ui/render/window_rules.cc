#include "ui/render/window_rules.h"

#include <algorithm>
#include <cstdio>

namespace miren {

std::string FormatVersion(std::int32_t patchNumber) {
  int major = 1;
  std::int32_t base = 1;
  if (patchNumber >= 47) {
    major = 3;
    base = 47;
  } else if (patchNumber >= 12) {
    major = 2;
    base = 12;
  }
  const std::int64_t minor = std::max<std::int64_t>(0, std::int64_t{patchNumber} - base);
  char text[32];
  std::snprintf(text, sizeof text, "%d.0.%lld", major, static_cast<long long>(minor));
  return text;
}

std::string ClientVersionText(const LauncherWindowState& state) {
  if (state.installedVersion > 0) return FormatVersion(state.installedVersion);
  return state.settings.versionText;
}

std::string ServerVersionText(const LauncherWindowState& state) {
  if (!state.haveManifest) return "";
  return FormatVersion(state.lastManifest.version);
}

bool IsMaintenance(const LauncherWindowState& state) {
  return state.settings.maintenance || (state.haveManifest && state.lastManifest.maintenance);
}

bool CanLaunchGame(const LauncherWindowState& state) {
  if (!state.gamePresent || IsMaintenance(state)) return false;
  return state.phase == PatchPhase::kNone || state.phase == PatchPhase::kOffline ||
         state.phase == PatchPhase::kReady;
}

}  // namespace miren
