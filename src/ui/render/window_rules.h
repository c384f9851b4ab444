// Values the main window derives from its state, shared by the window's
// handlers and its painting.
#pragma once

#include <cstdint>
#include <string>

#include "ui/render/window_state.h"

namespace miren {

// A patch number as the player reads it: "1.0.x" below 12, "2.0.x" below 47,
// "3.0.x" from 47 on, x counting from the first number of its range.
std::string FormatVersion(std::int32_t patchNumber);

// The installed number formatted when above 0, else the settings' version text.
std::string ClientVersionText(const LauncherWindowState& state);
// The version the patch server offers; empty before a manifest arrived.
std::string ServerVersionText(const LauncherWindowState& state);

// The settings say so, or the last manifest received does.
bool IsMaintenance(const LauncherWindowState& state);

// The game is present, not in maintenance, and the phase is None, Offline or Ready.
bool CanLaunchGame(const LauncherWindowState& state);

}  // namespace miren
