// The name under which a game folder's launcher claim is known to the
// system: a digest of the folder's path, so any path fits the system's
// short names for mutexes and sockets.
#pragma once

#include <string>
#include <string_view>

namespace miren::platform {

// 16 lower-case hex digits (FNV-1a, 64 bits) of the bytes.
std::string InstanceKey(std::string_view folder);

}  // namespace miren::platform
