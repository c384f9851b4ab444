// Loose theme image files in the folders under "launcher\".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace miren {

// True when `name` matches a wildcard pattern of '*' (any run) and '?' (any
// one byte), ignoring ASCII case as the game's file system does.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// Names of the files (not folders) in `folder`, a native path ending in its
// separator, that match `pattern`, sorted byte-wise. Empty when the folder
// is missing.
std::vector<std::string> FindImageFiles(const std::string& folder, std::string_view pattern);

}  // namespace miren
