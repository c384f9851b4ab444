// What an uninstall removes from an installed game folder, decided by the
// launcher's own records: the game files its file cache lists (with their
// download leftovers) and its own "launcher\" folder. Every other file stays:
// a player's screenshots and logs, files the game wrote, anything unknown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace miren {

// The file an installer leaves in the folder it installed into. Without it
// the folder is not an install and nothing is ever deleted from it.
inline constexpr char kInstallMarkerFile[] = "launcher\\installed.txt";

// True when `gameFolder` (a native path ending in its separator) holds the
// installer's marker as a regular file.
bool IsInstalledFolder(std::string_view gameFolder);

struct UninstallPlan {
  // Relative game paths ('\' separators) of the files to delete, in the
  // order of the file cache, each followed by its ".part" and ".old" files
  // when they exist; then every file of the launcher's own folder.
  std::vector<std::string> files;
  // Relative folders to remove once empty, deepest first.
  std::vector<std::string> folders;
};

// Plans the removal. A cached path is skipped unless it is a plain relative
// path (no "..", no drive, no empty name) to a regular file reached through
// no link, outside the folders the prune protects (logs, screenshots), and
// not the running program itself, which the installer's script removes.
// Links inside "launcher\" are left, so is the folder then.
UninstallPlan PlanUninstall(std::string_view gameFolder);

// Deletes the planned files and removes the planned folders that became
// empty. Returns the relative paths of the files that could not be deleted.
std::vector<std::string> CarryOutUninstall(std::string_view gameFolder, const UninstallPlan& plan);

// The relative paths that "launcher\filecache.txt" lists, as written there
// (the manifest's spelling, not the cache's lower-cased keys), in file order.
std::vector<std::string> ReadCachedPaths(std::string_view gameFolder);

}  // namespace miren
