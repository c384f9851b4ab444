#include "theme/image_files.h"

#include <algorithm>

#include "common/text.h"
#include "platform/files.h"

namespace miren {

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  // Greedy matching with one back-tracking point: the last '*' seen.
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || LowerAsciiChar(pattern[p]) == LowerAsciiChar(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> FindImageFiles(const std::string& folder, std::string_view pattern) {
  std::vector<platform::FolderEntry> entries;
  std::vector<std::string> names;
  if (!platform::ListFolder(folder, &entries)) return names;
  for (const platform::FolderEntry& entry : entries) {
    if (!entry.attributes.isFolder && MatchesWildcard(pattern, entry.name)) {
      names.push_back(entry.name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace miren
