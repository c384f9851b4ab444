// Which programs run from a folder, so an uninstall can wait until the
// launcher and the game are closed instead of pulling files from under them.
#pragma once

#include <string>
#include <vector>

namespace miren::platform {

// The executables of the running processes whose program file lies inside
// `folder` (a native path ending in its separator), as native paths. This
// process and the one that started it (an uninstaller waiting for it) are
// left out; processes the system does not let us look at are not seen.
std::vector<std::string> ProgramsRunningFrom(const std::string& folder);

}  // namespace miren::platform
