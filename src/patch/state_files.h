// The launcher's own files in the game folder. A manifest entry never
// writes, replaces or removes them: a manifest that could would lose the
// settings, the lock or the record of what the launcher did.
#pragma once

#include <string_view>

namespace miren {

// True for the launcher's state files and reports under "launcher\" (any
// letter case, '\' separators). The folder itself is kept by the rule that
// no file replaces a folder; a name "Launcher" is the launcher's own program
// where names tell case apart.
bool IsLauncherStateFile(std::string_view relativePath);

}  // namespace miren
