// A manifest looked at line by line, as an operator needs it: which lines
// the launcher's parser drops or ignores, and why.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace miren::tools {

struct ManifestLineNote {
  std::size_t lineNumber = 0;  // 1-based
  bool dropped = false;        // a file, remove or prune line the parser drops
  std::string line;            // without its line end
  std::string reason;
};

// Every line the launcher's parser drops (a "file", "remove" or "prune" line
// it does not take) or ignores (an unknown keyword). Comments and empty
// lines are not noted.
std::vector<ManifestLineNote> FindUnusedLines(std::string_view text);

}  // namespace miren::tools
