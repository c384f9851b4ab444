// The headless uninstall modes the installers call: "/uninstallcheck" lists
// what an uninstall would remove, "/uninstall" removes it. What goes is
// decided here, from the launcher's own file cache and path checks, never by
// an installer's script.
#pragma once

#include <string_view>

namespace miren {

// Exit codes of the modes, which the installers' scripts act on.
inline constexpr int kUninstallDone = 0;
inline constexpr int kUninstallIncomplete = 1;  // some files could not be deleted
inline constexpr int kUninstallNotAnInstall = 2;
inline constexpr int kUninstallBusy = 3;  // the launcher or the game runs from the folder

// Refuses (deleting nothing) in a folder without the installer's marker and
// while another program runs from the folder. The dry run writes
// "launcher\uninstall-check.txt"; the real one leaves no report, since it
// removes the launcher's folder. Returns one of the exit codes above.
int RunUninstallMode(std::string_view baseFolder, bool dryRun);

}  // namespace miren
