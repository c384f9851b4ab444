// The main window mode: the launcher window, run until it closes.
#pragma once

#include <memory>
#include <string>

#include "common/log.h"

namespace miren {

// Runs the main window in the game folder; with a snapshot folder it runs in
// snapshot mode, off-screen where no display can be opened. When no window
// can be opened it writes "cannot open a window: " and the reason to
// standard error and returns at once.
// The window and its patch runs report to `log` when one is given.
void RunMainWindowMode(const std::string& baseFolder, const std::string& snapshotFolder,
                       std::shared_ptr<Log> log = nullptr);

}  // namespace miren
