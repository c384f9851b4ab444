// Native folder paths as the tools build file paths from them.
#pragma once

#include <string>

#include "platform/paths.h"

namespace miren::tools {

// `folder` ending in the native separator, so a name can be appended.
inline std::string WithTrailingSeparator(std::string folder) {
  if (folder.empty() || folder.back() != platform::kNativeSeparator) {
    folder.push_back(platform::kNativeSeparator);
  }
  return folder;
}

}  // namespace miren::tools
