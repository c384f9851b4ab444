#include <stdlib.h>

#include <vector>

#include "platform/temp_folder.h"

namespace miren::platform {

std::string MakeTempFolder(const std::string& namePrefix) {
  const char* root = getenv("TMPDIR");
  std::string pattern = (root != nullptr && root[0] != '\0') ? root : "/tmp";
  if (pattern.back() != '/') pattern.push_back('/');
  pattern += namePrefix + "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) return {};
  return std::string(buffer.data()) + "/";
}

}  // namespace miren::platform
