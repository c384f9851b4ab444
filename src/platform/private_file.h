// Files only their owner may read, such as a signing key.
#pragma once

#include <string>
#include <string_view>

namespace miren::platform {

// Creates a new file at `path` that no one but the current user can read or
// write (mode 0600; on Windows an access list naming only the current user,
// inheriting nothing from the folder), writes `contents` and flushes it to
// the disk. Never overwrites: anything standing at the path, a link too,
// makes it fail. On false *error reads "cannot write PATH: reason" and
// nothing is left at `path`.
bool WritePrivateFile(const std::string& path, std::string_view contents, std::string* error);

// True when the file at `path` grants access to no one but the current user:
// mode bits for the owner only, or on Windows an access list that names no
// one else.
bool IsPrivateFile(const std::string& path);

}  // namespace miren::platform
