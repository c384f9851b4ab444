// What `patchtool --version` prints.
#pragma once

#include <string>

namespace miren::tools {

// The tool's version and the build settings its files depend on: the names
// of the key settings (never their values, which are secret) and the host
// settings with the hosts they hold.
std::string VersionText();

}  // namespace miren::tools
