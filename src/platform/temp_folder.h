// A new, empty folder of this process's own under the system's folder for
// temporary files.
#pragma once

#include <string>

namespace miren::platform {

// Creates the folder (readable by its owner only, where the system has such
// permissions) and returns its native path with a trailing separator; empty
// when none can be made.
std::string MakeTempFolder(const std::string& namePrefix);

}  // namespace miren::platform
