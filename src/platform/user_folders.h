// Folders that belong to the user rather than to the game.
#pragma once

#include <string>

namespace miren::platform {

// The user's Documents folder (native path, no trailing separator), where the
// game keeps its per-account files. Nothing is created. False when the user
// has no home folder.
bool GetDocumentsFolder(std::string* folder);

}  // namespace miren::platform
