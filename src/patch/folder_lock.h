// The lock that lets one run at a time change a game folder: the patch run
// and the prune modes take it, so a prune never deletes what a running
// update just verified.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_lock.h"

namespace miren {

inline constexpr char kFolderLockFile[] = "launcher\\patch.lock";
inline constexpr char kFolderBusyError[] = "another update is running in this folder";

// Takes the lock of `gameFolder` into `lock`. A link, pipe or device planted
// at the lock's name is replaced with a fresh file first. False with
// kFolderBusyError when another run holds it, or "cannot lock the game
// folder: " + the reason when it cannot be taken at all.
bool LockGameFolder(std::string_view gameFolder, platform::FileLock* lock, std::string* error);

}  // namespace miren
