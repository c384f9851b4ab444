// What a publisher needs of the folder a web server hands out: everyone may
// read what is published, one file may stand under two names without a
// second copy, and the disk's free room is known before copying.
#pragma once

#include <cstdint>
#include <string>

namespace miren::platform {

// True when a web server running as another user can read the file (or
// list and enter the folder). Targets without such permissions: always true.
bool IsReadableByEveryone(const std::string& path, bool isFolder);

// Gives the file the permissions rw-r--r-- (a folder rwxr-xr-x), whatever
// the umask or the mode it had. A symbolic link is refused. Targets without
// such permissions: true when the entry exists.
bool MakeReadableByEveryone(const std::string& path, bool isFolder);

// Makes `link` a second name of the regular file `existing` (a hard link);
// `link` must not exist yet. False when the file system cannot (another
// volume, no hard links there).
bool CreateHardLink(const std::string& existing, const std::string& link);

// Bytes an unprivileged writer may still put on the volume that holds
// `folder`. False when it cannot be asked.
bool FreeDiskBytes(const std::string& folder, std::uint64_t* bytes);

// The absolute form of an existing folder's path with every link, "." and
// ".." resolved and no trailing separator. Empty when it cannot be found.
std::string AbsoluteFolderPath(const std::string& folder);

}  // namespace miren::platform
