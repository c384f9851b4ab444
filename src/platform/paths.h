// Where the process lives and how relative game paths become native paths.
#pragma once

#include <string>
#include <string_view>

namespace miren::platform {

// The native folder separator of this target.
extern const char kNativeSeparator;

// True where the file system follows Windows' naming rules (reserved device
// names, no name ending in a dot or a blank).
extern const bool kWindowsFileNames;

// Full native path of the running executable; empty when it cannot be found.
std::string ExecutablePath();

// True when `path` names the running executable itself (any link or name of it).
bool IsRunningExecutable(const std::string& path);

std::string GetCurrentFolder();
bool SetCurrentFolder(const std::string& folder);

// Joins the game folder (a native path ending in its separator) and a
// '\'-separated relative path into a native path. Relative game paths keep
// their '\' separators everywhere else in the system.
std::string NativePath(std::string_view gameFolder, std::string_view relativePath);

// Turns every '\' of a path typed by a person (a command-line argument, a
// setting) into the native separator.
std::string ToNativeSeparators(std::string_view path);

}  // namespace miren::platform
