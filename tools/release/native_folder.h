// Native folder paths as the tools build file paths from them.
#pragma once

#include <string>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system_error.h"

namespace miren::tools {

// `folder` ending in the native separator, so a name can be appended.
inline std::string WithTrailingSeparator(std::string folder) {
  if (folder.empty() || folder.back() != platform::kNativeSeparator) {
    folder.push_back(platform::kNativeSeparator);
  }
  return folder;
}

// True when `path` is a folder (or a link to one). Otherwise false with
// "cannot read the folder PATH: <the system's reason>" or "PATH is not a
// folder".
inline bool CheckIsFolder(const std::string& path, std::string* error) {
  platform::FileAttributes attributes;
  if (!platform::GetFileAttributes(path, &attributes)) {
    *error = "cannot read the folder " + path + ": " + platform::LastSystemErrorText();
    return false;
  }
  if (!attributes.isFolder && !attributes.isReparsePoint) {
    *error = path + " is not a folder";
    return false;
  }
  return true;
}

}  // namespace miren::tools
