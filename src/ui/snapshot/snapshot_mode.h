// Snapshot mode: once the feeds had their time, the main window is put
// through its fixed series of states and each is saved as a PNG picture in
// the snapshot folder, then the options dialog's pages, then the text file
// of what the options editor read; then the window closes. Nothing is shown:
// the pictures are painted into bitmaps of their own.
#pragma once

#include <cstdint>
#include <string>

#include "platform/display_modes.h"
#include "platform/window.h"
#include "ui/render/window_state.h"

namespace miren {

// Paints the whole window for the tick into a straight-alpha picture and
// saves it as a PNG file at the native `path`. False when it cannot be saved.
bool RenderWindowTo(const LauncherWindowState& state, std::uint64_t tick, const std::string& path);

// Takes every picture into the state's snapshot folder and writes
// "options-read.txt" beside them, changing the state as it goes; `now` is
// the 64-bit tick. The options dialog lists `displayModes` and reads the
// account files of the user's Documents folder. A folder that cannot be made
// makes every save fail quietly, and a game folder without option.ini has no
// options pictures and no text file. Ends the window's modal run with the
// cancel result.
void RunSnapshots(LauncherWindowState* state, platform::Window& window, std::uint64_t now,
                  const platform::DisplayModeSource& displayModes);

}  // namespace miren
