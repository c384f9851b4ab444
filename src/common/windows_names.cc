#include "common/windows_names.h"

#include "common/text.h"

namespace miren {
namespace {

bool IsReservedDeviceName(std::string_view name) {
  // The part before the first dot decides: "con.txt" is the console too.
  const std::string stem = LowerAscii(name.substr(0, name.find('.')));
  for (std::string_view device : {"con", "prn", "aux", "nul"}) {
    if (stem == device) return true;
  }
  return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) &&
         stem[3] >= '1' && stem[3] <= '9';
}

bool IsForbiddenName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.back() == '.' || name.back() == ' ' || IsReservedDeviceName(name);
}

}  // namespace

std::string FindWindowsForbiddenName(std::string_view relativePath) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = relativePath.find('\\', start);
    const std::string_view name = relativePath.substr(start, end - start);
    if (IsForbiddenName(name)) return std::string(name);
    if (end == std::string_view::npos) return {};
    start = end + 1;
  }
}

}  // namespace miren
